import { afterEach, describe, expect, it } from 'vitest';
import { UtilityStyles, type UtilityRuleTable } from './utilityStyles';

// p-1, p-2 and p-3 set one property: only the sheet's order decides which one wins.
const TABLE: UtilityRuleTable = {
  base: '*,:before,:after{box-sizing:border-box}',
  rules: ['p-1\t.p-1{padding:1px}', 'p-2\t.p-2{padding:2px}', 'w-1/2\t.w-1\\/2{width:50%}', 'p-3\t.p-3{padding:3px}'].join('\n'),
};

const utilitySheet = () => [...document.head.querySelectorAll('style')].at(-1)!.sheet!;
const applied = () => [...utilitySheet().cssRules].map((rule) => (rule as CSSStyleRule).selectorText);

afterEach(() => {
  document.head.replaceChildren();
  document.body.replaceChildren();
});

describe('utility styles', () => {
  it('applies the base at once and only the table classes used, each once, in the sheet order', () => {
    const styles = new UtilityStyles(document, TABLE);
    expect(document.head.querySelector('style')!.textContent).toBe(TABLE.base);
    expect(applied()).toEqual([]);
    styles.add(['p-3', 'unknown', 'hover:p-1']);
    styles.add(['p-1', 'p-3']);
    styles.add(['p-2']);
    expect(applied()).toEqual(['.p-1', '.p-2', '.p-3']);
  });

  it('applies the classes a canvas code names as whole words, not the parts of a name put together', () => {
    const styles = new UtilityStyles(document, TABLE);
    styles.addNamedIn('<div className="p-1 w-1/2">{on ? \'p-3\' : ""}<i className={`p-${n}`} /></div>');
    expect(applied()).toEqual(['.p-1', '.w-1\\/2', '.p-3']);
  });

  it('follows the document: classes of the elements there, of those added and of class changes', async () => {
    document.body.innerHTML = '<div id="there" class="p-2"></div>';
    const styles = new UtilityStyles(document, TABLE);
    styles.observe();
    expect(applied()).toEqual(['.p-2']);
    const added = document.createElement('section');
    added.innerHTML = '<span class="w-1/2"></span>';
    document.body.append(added);
    document.getElementById('there')!.setAttribute('class', 'p-2 p-1');
    await Promise.resolve();
    expect(applied()).toEqual(['.p-1', '.p-2', '.w-1\\/2']);
  });
});

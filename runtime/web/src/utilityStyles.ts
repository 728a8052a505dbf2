// The packaged app's utility classes (a fixed table of some 23,000) are applied rule by rule as
// the page uses them: the whole sheet cost the page's start some 140 ms to parse and index. The
// classes named in the canvas's code are added before it mounts; any other one (a name put
// together at run time) as soon as an element carries it, before the next paint.

/** The sheet as the build gives it (scripts/tailwind-safelist.mjs). */
export interface UtilityRuleTable {
  /** The rules that are not a utility's: the reset, the variable defaults, the keyframes. */
  base: string;
  /** "class\trule" lines in the sheet's order, which decides between utilities of one property. */
  rules: string;
}

// What can stand between two class names in code: spaces, quotes, braces, operators.
const BETWEEN_NAMES = /[\s"'`{}()<>=;,+?&|!]+/;
const CLASS_LIST_SEPARATOR = /\s+/;

export class UtilityStyles {
  /** Each class's rules, as places in the sheet's order. */
  private readonly places = new Map<string, number[]>();
  private readonly texts: string[] = [];
  private readonly applied = new Set<string>();
  /** The places of the rules in `sheet`, ascending: a rule goes in after those before it. */
  private readonly inserted: number[] = [];
  private readonly sheet: CSSStyleSheet;

  constructor(
    private readonly doc: Document,
    table: UtilityRuleTable,
  ) {
    for (const line of table.rules.split('\n')) {
      const tab = line.indexOf('\t');
      if (tab < 0) continue;
      const name = line.slice(0, tab);
      const places = this.places.get(name);
      if (places) places.push(this.texts.length);
      else this.places.set(name, [this.texts.length]);
      this.texts.push(line.slice(tab + 1));
    }
    const base = doc.createElement('style');
    base.textContent = table.base;
    const utilities = doc.createElement('style');
    doc.head.append(base, utilities);
    this.sheet = utilities.sheet!;
  }

  /** Applies the rules of the table's classes among `names`; others are no utility of ours. */
  add(names: Iterable<string>): void {
    for (const name of names) {
      const places = this.places.get(name);
      if (!places || this.applied.has(name)) continue;
      this.applied.add(name);
      for (const place of places) this.insert(place);
    }
  }

  /** Applies the classes that `code` names as whole words (a canvas's className texts). */
  addNamedIn(code: string): void {
    this.add(code.split(BETWEEN_NAMES));
  }

  /** Applies the classes of the elements in the document, and of every element that gets one. */
  observe(): void {
    const addClassesOf = (element: Element) => {
      const value = element.getAttribute('class');
      if (value) this.add(value.split(CLASS_LIST_SEPARATOR));
    };
    const addTree = (root: Element) => {
      addClassesOf(root);
      for (const element of root.querySelectorAll('[class]')) addClassesOf(element);
    };
    new MutationObserver((records) => {
      for (const record of records) {
        if (record.type === 'attributes') addClassesOf(record.target as Element);
        else for (const node of record.addedNodes) if (node.nodeType === Node.ELEMENT_NODE) addTree(node as Element);
      }
    }).observe(this.doc.documentElement, { subtree: true, childList: true, attributes: true, attributeFilter: ['class'] });
    addTree(this.doc.documentElement);
  }

  private insert(place: number): void {
    let low = 0;
    let high = this.inserted.length;
    while (low < high) {
      const middle = (low + high) >>> 1;
      if (this.inserted[middle]! < place) low = middle + 1;
      else high = middle;
    }
    this.sheet.insertRule(this.texts[place]!, low);
    this.inserted.splice(low, 0, place);
  }
}

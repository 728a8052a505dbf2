import { describe, expect, it } from 'vitest';
import { detectCanvasKind } from './canvasKind';

describe('detectCanvasKind', () => {
  const cases: Array<[string, string | null | undefined, 'html' | 'component']> = [
    ['empty text', '', 'component'],
    ['null', null, 'component'],
    ['absent', undefined, 'component'],
    ['white space alone', '  \n\t ', 'component'],
    ['BOM, blank lines, doctype', '\uFEFF\n\n<!DOCTYPE html>\n<html><body>hi</body></html>', 'html'],
    ['lower-case doctype', '<!doctype html><p>x</p>', 'html'],
    ['comment then <html lang=', '<!-- saved from a chat -->\n<html lang="en"><body></body></html>', 'html'],
    ['several leading comments', '<!-- a --> <!-- b -->\n<head><title>t</title></head>', 'html'],
    ['<body> start', '<BODY class="x">text</BODY>', 'html'],
    ['<html> without attributes', '<html>\n</html>', 'html'],
    ['full document with an exporting script stays html', '<!DOCTYPE html><script>export default 1; const f = () => 1</script>', 'html'],
    ['<htmlx> is not a document start', '<htmlx>', 'component'],
    ['plain div fragment', '<div class="card">\n  <h1>Hello</h1>\n</div>', 'html'],
    ['div with an onclick holding function', '<div onclick="function go(){}">x</div>', 'component'],
    ['fragment with an arrow inside its script', '<div><script>const f = () => 1</script></div>', 'html'],
    [
      'fragment page with an inline script handler',
      "<title>x</title>\n<div id=\"a\"></div>\n<script>document.getElementById('a').onclick = () => alert(1)</script>",
      'html',
    ],
    ['fragment with an arrow inside its style (a content string)', '<style>.a::after { content: "=>"; }</style><p>x</p>', 'html'],
    ['fragment with a script left open', '<div>x</div><script>const f = () => 1', 'html'],
    ['fragment whose script exports: the page own module script', '<div id="a"></div><script type="module">export default 1; import x from "./x.js";</script>', 'html'],
    ['fragment with an arrow outside any script', '<div>a => b</div>', 'component'],
    ['fragment with className=', '<div className="x">hi</div>', 'component'],
    ['white space after <', '< section>hi</section>', 'html'],
    ['upper-case fragment tag', '<TABLE><tr><td>1</td></tr></TABLE>', 'html'],
    ['svg fragment', '<svg viewBox="0 0 10 10"><circle r="4"/></svg>', 'html'],
    ['<span> is not a fragment start', '<span>hi</span>', 'component'],
    ['<pre> does not count as <p>', '<pre>text</pre>', 'component'],
    ['<style> with export default later', '<style>.a{}</style>\nexport default function App() { return null }', 'component'],
    ['named export const', 'export const App = 1', 'component'],
    ['named export class', 'export class A {}', 'component'],
    ['import spanning lines', 'import {\n  useState\n} from "react";\n', 'component'],
    ['React.createElement', 'React.createElement("div")', 'component'],
    ['useState call', 'const [a] = useState (0)', 'component'],
    ['plain prose', 'Here is your app! It shows a chart.', 'component'],
    ['bare function expression', '(function () { return 1 })', 'component'],
    ['unterminated leading comment', '<!-- never closed <div>x</div>', 'component'],
    ['comment then fragment', '<!-- x -->\n<main>hi</main>', 'html'],
  ];

  it.each(cases)('%s', (_why, code, expected) => {
    expect(detectCanvasKind(code)).toBe(expected);
  });
});

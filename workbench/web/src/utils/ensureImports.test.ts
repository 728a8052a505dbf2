import { describe, expect, it } from 'vitest';
import { ensureImports } from './ensureImports';

const R = "import React from 'react';";

describe('ensureImports', () => {
  // [why, code, expected]
  const cases: Array<[string, string, string]> = [
    [
      'chart tags in table order, not order of appearance',
      'export default function C() { return <div><Tooltip /><XAxis dataKey="x"/><LineChart data={d}></LineChart></div> }',
      `import { LineChart, XAxis, Tooltip } from 'recharts';\n${R}\n\nexport default function C() { return <div><Tooltip /><XAxis dataKey="x"/><LineChart data={d}></LineChart></div> }`,
    ],
    [
      'a tag written with "/" right after the name does not count',
      "import React from 'react';\nconst a = <Legend/>;",
      "import React from 'react';\nconst a = <Legend/>;",
    ],
    [
      'one recharts import already present: no recharts line',
      "import React from 'react';\nimport { Bar } from \"recharts\";\nconst a = <BarChart><Bar /><XAxis /></BarChart>;",
      "import React from 'react';\nimport { Bar } from \"recharts\";\nconst a = <BarChart><Bar /><XAxis /></BarChart>;",
    ],
    [
      'icons inserted after the last line holding both import and from',
      "import { useState } from 'react';\nimport './x.css';\nimport a from './a';\nconst b = <div><Check size={4}/><X /></div>;",
      "import { useState } from 'react';\nimport './x.css';\nimport a from './a';\nimport { Check, X } from 'lucide-react';\nconst b = <div><Check size={4}/><X /></div>;",
    ],
    [
      'hooks without a React import',
      'function App() { const [a] = useState(0); useEffect(() => {}, []); return null }',
      "import React, { useState, useEffect } from 'react';\n\nfunction App() { const [a] = useState(0); useEffect(() => {}, []); return null }",
    ],
    [
      'hooks with type arguments count',
      'const r = useRef<HTMLDivElement | null>(null); const [n] = useState<Array<number>>([]); const f = useCallback<() => void>(() => {}, []);',
      "import React, { useState, useCallback, useRef } from 'react';\n\nconst r = useRef<HTMLDivElement | null>(null); const [n] = useState<Array<number>>([]); const f = useCallback<() => void>(() => {}, []);",
    ],
    [
      'a hook name not followed by "(" does not count',
      'export default function App() { return useStateful ? 1 : 2 }',
      `${R}\n\nexport default function App() { return useStateful ? 1 : 2 }`,
    ],
    [
      'only JSX: React alone',
      'const App = () => <main>hi</main>;',
      `${R}\n\nconst App = () => <main>hi</main>;`,
    ],
    [
      'React. alone',
      'const e = React.createElement("p");',
      `${R}\n\nconst e = React.createElement("p");`,
    ],
    [
      'an import from react-dom does not count as react',
      "import { createRoot } from 'react-dom/client';\nimport ReactDOM from 'react-dom';\nconst [a] = useState(1);",
      "import { createRoot } from 'react-dom/client';\nimport ReactDOM from 'react-dom';\nimport React, { useState } from 'react';\nconst [a] = useState(1);",
    ],
    [
      'imports over several lines only: added lines at the top with a blank line',
      "import {\n  useState,\n} from 'react';\nimport {\n  Home\n} from './icons';\nconst a = <Home />;",
      "import {\n  useState,\n} from 'react';\nimport {\n  Home\n} from './icons';\nconst a = <Home />;",
    ],
    [
      'multi-line imports without react: lines go on top',
      "import {\n  a,\n} from './a';\nconst x = <Menu />;",
      "import { Menu } from 'lucide-react';\nimport React from 'react';\n\nimport {\n  a,\n} from './a';\nconst x = <Menu />;",
    ],
    [
      'CRLF code: the import line keeps its own line ending',
      "import a from './a';\r\nconst x = <Star />;\r\n",
      "import a from './a';\nimport { Star } from 'lucide-react';\nimport React from 'react';\r\nconst x = <Star />;\r\n",
    ],
    [
      'nothing needed: unchanged',
      'const answer = 42;\n',
      'const answer = 42;\n',
    ],
    [
      'names inside strings count too (nothing is parsed)',
      'const s = "<Pie >";',
      "import { Pie } from 'recharts';\nimport React from 'react';\n\nconst s = \"<Pie >\";",
    ],
  ];

  it.each(cases)('%s', (_why, code, expected) => {
    expect(ensureImports(code)).toBe(expected);
  });

  describe('never imports a name the code already binds', () => {
    const bound: Array<[string, string, string]> = [
      [
        'its own function Home',
        "import React from 'react';\nfunction Home() { return <p/> }\nexport default () => <div><Home /><Bell /></div>;",
        "import React from 'react';\nimport { Bell } from 'lucide-react';\nfunction Home() { return <p/> }\nexport default () => <div><Home /><Bell /></div>;",
      ],
      [
        'a const component and a class',
        "import React from 'react';\nconst Search = () => null;\nclass Menu extends React.Component {}\nconst a = <div><Search /><Menu /></div>;",
        "import React from 'react';\nconst Search = () => null;\nclass Menu extends React.Component {}\nconst a = <div><Search /><Menu /></div>;",
      ],
      [
        'hooks destructured from React',
        'const { useState, useEffect: effect } = React;\nexport default function A() { useState(0); useEffect(() => {}); useMemo(() => 1, []); return <i/> }',
        "import React, { useEffect, useMemo } from 'react';\n\nconst { useState, useEffect: effect } = React;\nexport default function A() { useState(0); useEffect(() => {}); useMemo(() => 1, []); return <i/> }",
      ],
      [
        'an array destructuring binding X',
        "import React from 'react';\nconst [X, setX] = [1, 2];\nconst a = <X />;",
        "import React from 'react';\nconst [X, setX] = [1, 2];\nconst a = <X />;",
      ],
      [
        'an import of the name from another module',
        "import { Tooltip } from './ui/tooltip';\nimport * as Icons from 'icons';\nimport { Cell as C, Line } from './cells';\nconst a = <div><Tooltip x/><Line /><Cell /><Legend /></div>;",
        "import { Tooltip } from './ui/tooltip';\nimport * as Icons from 'icons';\nimport { Cell as C, Line } from './cells';\nimport { Legend, Cell } from 'recharts';\nimport React from 'react';\nconst a = <div><Tooltip x/><Line /><Cell /><Legend /></div>;",
      ],
      [
        'React itself bound: hooks imported without it',
        'const React = window.React;\nconst [a] = useState(0);\nconst b = <p/>;',
        "import { useState } from 'react';\n\nconst React = window.React;\nconst [a] = useState(0);\nconst b = <p/>;",
      ],
      [
        'React bound and no hooks: nothing added',
        'const React = window.React;\nexport default () => <p/>;',
        'const React = window.React;\nexport default () => <p/>;',
      ],
    ];
    it.each(bound)('%s', (_why, code, expected) => {
      expect(ensureImports(code)).toBe(expected);
    });
  });

  describe('idempotence: a second pass adds nothing', () => {
    const inputs = [
      ...cases.map((c) => c[1]),
      'function Home() {}\nconst x = <div><Home /><Eye /><BarChart><Bar /></BarChart></div>; useState(1)',
      "import {\n a } from 'a';\nconst r = useRef<number>(0); <Heart >",
      'const React = window.React;\nconst [a] = useState(0);',
      '',
    ];
    it.each(inputs.map((code) => [code]))('%j', (code) => {
      const once = ensureImports(code);
      expect(ensureImports(once)).toBe(once);
    });
  });
});

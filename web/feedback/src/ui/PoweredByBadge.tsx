import { useEffect, useRef } from 'react';

const HIDING_CLASSES = ['hidden', 'invisible', 'opacity-0'].flatMap((name) => [name, `cvf-${name}`]);

/** The brand badge; it puts itself back when something hides it. */
export function PoweredByBadge() {
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const element = ref.current;
    if (!element) return;
    let ownChange = false;
    const restore = () => {
      ownChange = true;
      element.style.setProperty('display', 'flex', 'important');
      element.style.setProperty('opacity', '1', 'important');
      element.style.setProperty('visibility', 'visible', 'important');
      element.removeAttribute('hidden');
      element.classList.remove(...HIDING_CLASSES);
      requestAnimationFrame(() => {
        ownChange = false;
      });
    };
    restore();
    const observer = new MutationObserver(() => {
      if (!ownChange) restore();
    });
    observer.observe(element, { attributes: true, attributeFilter: ['style', 'class', 'hidden'] });
    return () => observer.disconnect();
  }, []);
  return (
    <div ref={ref} className="cvf-powered">
      <span className="cvf-powered-label">Powered by</span>
      <span className="cvf-powered-brand">Corvel</span>
    </div>
  );
}

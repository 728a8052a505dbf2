// The page's one set of utility styles (utilityStyles.ts), with the table loaded beside its start.
import { UtilityStyles } from './utilityStyles';

let loading: Promise<UtilityStyles | null> | null = null;

/**
 * The page's utility styles, loaded once (the table is a module of its own, fetched beside the
 * page's start) and observing the document; null when the table could not be loaded, so that the
 * canvas then shows without them rather than not at all.
 */
export function utilityStyles(): Promise<UtilityStyles | null> {
  loading ??= import('virtual:tailwind-rule-table').then(
    (table) => {
      const styles = new UtilityStyles(document, table);
      styles.observe();
      return styles;
    },
    () => null,
  );
  return loading;
}

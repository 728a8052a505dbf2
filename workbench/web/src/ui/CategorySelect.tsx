import cn from 'classnames';
import type { Category } from '../library/categories';
import { FOCUS_RING } from './focusRing';

export interface CategorySelectProps {
  id?: string;
  label?: string;
  /** The category id, or "" for none. */
  value: string;
  categories: readonly Category[];
  className: string;
  onChange(categoryId: string): void;
}

/** The category choice of a canvas: "Uncategorized" ("") and the categories in order. */
export function CategorySelect({ id, label, value, categories, className, onChange }: CategorySelectProps) {
  return (
    <select id={id} aria-label={label} value={value} onChange={(event) => onChange(event.target.value)} className={cn(className, FOCUS_RING)}>
      <option value="">Uncategorized</option>
      {categories.map((category) => (
        <option key={category.id} value={category.id}>
          {category.name}
        </option>
      ))}
    </select>
  );
}

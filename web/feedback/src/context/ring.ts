/** A fixed-size ring keeping the newest entries; adding is constant time. */
export class Ring<T> {
  private items: (T | undefined)[];
  private start = 0;
  private count = 0;

  constructor(private capacity: number) {
    this.capacity = Math.max(0, Math.floor(capacity));
    this.items = new Array<T | undefined>(this.capacity);
  }

  push(item: T): void {
    if (this.capacity === 0) return;
    if (this.count < this.capacity) {
      this.items[(this.start + this.count) % this.capacity] = item;
      this.count++;
    } else {
      this.items[this.start] = item;
      this.start = (this.start + 1) % this.capacity;
    }
  }

  /** Oldest first. */
  values(): T[] {
    const out: T[] = [];
    for (let i = 0; i < this.count; i++) out.push(this.items[(this.start + i) % this.capacity] as T);
    return out;
  }

  /** A ring of another size holding the newest of these entries. */
  resized(capacity: number): Ring<T> {
    const next = new Ring<T>(capacity);
    for (const item of this.values()) next.push(item);
    return next;
  }

  get limit(): number {
    return this.capacity;
  }

  get size(): number {
    return this.count;
  }
}

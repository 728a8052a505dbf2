// The workbench's spare canvas frame page: loaded behind the shown canvas, on the workbench
// page's main thread, it runs the frame's libraries in tasks of up to half a second.

/** The spare frame element (hidden from assistive technology until it is swapped in). */
const spareFrame = (browser) => browser.$('iframe[title="Canvas Runtime"][aria-hidden="true"]');

/** Whether a spare frame page appears within `timeout` ms (a build without one never shows one). */
export const spareFrameAppears = (browser, timeout) =>
  browser.waitUntil(async () => (await spareFrame(browser)).isExisting(), { timeout }).then(
    () => true,
    () => false,
  );

/**
 * Whether the spare frame page is there and warm: it marks itself so once its libraries are
 * loaded and a sample rendered; a build without the mark counts as warm once its libraries and
 * compiler are loaded.
 */
export async function spareFrameWarm(browser) {
  const element = await spareFrame(browser);
  if (!(await element.isExisting())) return false;
  await browser.switchFrame(element);
  try {
    return await browser.execute(
      () => performance.getEntriesByName('canvas-frame-warm').length > 0 || !!(window.Babel && window.Recharts && window.LucideReact),
    );
  } finally {
    await browser.switchFrame(null);
  }
}

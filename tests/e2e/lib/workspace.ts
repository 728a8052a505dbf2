/** Steps a user takes in the workspace page, shared by the end-to-end tests. */

/** Creates a canvas through the editor: New, the code, the app name, Run App. */
export async function createCanvas(browser: WebdriverIO.Browser, name: string, code: string): Promise<void> {
  await (await browser.$('button=New')).click();
  const text = await browser.$('textarea');
  await text.waitForDisplayed();
  await text.setValue(code);
  await (await browser.$('input[placeholder="e.g. My Fitness Tracker"]')).setValue(name);
  await (await browser.$('button=Run App')).click();
}

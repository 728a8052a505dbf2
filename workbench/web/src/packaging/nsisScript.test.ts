import { describe, expect, it } from 'vitest';
import { buildNsisScript, nsisText, shortcutName, versionQuad } from './nsisScript';

const params = {
  exeName: 'BudgetTracker.exe',
  stagingDir: '/c/packages/budgettracker-1/app',
  outFile: '/c/packages/budgettracker-1/out/BudgetTracker-setup.exe',
};

/** The whole expected script for a name whose display, base and shortcut names are given. */
function expected({ display, base, shortcut, exe = 'BudgetTracker.exe', icon = null as string | null }: { display: string; base: string; shortcut: string; exe?: string; icon?: string | null }) {
  return (
    '\uFEFF!include "MUI2.nsh"\n' +
    '\n' +
    `Name "${display}"\n` +
    `OutFile "${params.outFile}"\n` +
    `InstallDir "$LOCALAPPDATA\\${base}"\n` +
    'RequestExecutionLevel user\n' +
    '\n' +
    'VIProductVersion "1.0.0.0"\n' +
    `VIAddVersionKey "ProductName" "${display}"\n` +
    'VIAddVersionKey "CompanyName" "Quillo Desk"\n' +
    `VIAddVersionKey "FileDescription" "${display}"\n` +
    'VIAddVersionKey "FileVersion" "1.0.0"\n' +
    'VIAddVersionKey "ProductVersion" "1.0.0"\n' +
    'VIAddVersionKey "LegalCopyright" "Quillo Desk"\n' +
    '\n' +
    (icon ? `!define MUI_ICON "${icon}"\n\n` : '') +
    `!define MUI_FINISHPAGE_RUN "$INSTDIR\\${exe}"\n` +
    `!define MUI_FINISHPAGE_RUN_TEXT "Run ${display} now"\n` +
    `!define MUI_FINISHPAGE_TEXT "${display} was installed. A shortcut is on your Desktop and in the Start menu."\n` +
    '\n' +
    '!insertmacro MUI_PAGE_DIRECTORY\n' +
    '!insertmacro MUI_PAGE_INSTFILES\n' +
    '!insertmacro MUI_PAGE_FINISH\n' +
    '!insertmacro MUI_UNPAGE_INSTFILES\n' +
    '!insertmacro MUI_LANGUAGE "English"\n' +
    '\n' +
    'Section "Install"\n' +
    '  SetOutPath "$INSTDIR"\n' +
    `  File /r "${params.stagingDir}\\*.*"\n` +
    `  CreateShortcut "$SMPROGRAMS\\${shortcut}.lnk" "$INSTDIR\\${exe}"\n` +
    `  CreateShortcut "$DESKTOP\\${shortcut}.lnk" "$INSTDIR\\${exe}"\n` +
    '  WriteUninstaller "$INSTDIR\\uninstall.exe"\n' +
    'SectionEnd\n' +
    '\n' +
    'Section "Uninstall"\n' +
    `  Delete "$SMPROGRAMS\\${shortcut}.lnk"\n` +
    `  Delete "$DESKTOP\\${shortcut}.lnk"\n` +
    `  Delete "$INSTDIR\\${exe}"\n` +
    '  Delete "$INSTDIR\\manifest.json"\n' +
    '  Delete "$INSTDIR\\app-icon.ico"\n' +
    '  Delete "$INSTDIR\\uninstall.exe"\n' +
    '  RMDir "$INSTDIR"\n' +
    'SectionEnd\n'
  );
}

describe('buildNsisScript', () => {
  it.each([
    // app name, display, base, shortcut, why
    ['Budget Tracker', 'Budget Tracker', 'BudgetTracker', 'Budget Tracker', 'the plain case'],
    ['Say "Hi"', 'Say Hi', 'SayHi', 'Say Hi', 'quotes leave the display name'],
    ['""', 'App', 'App', 'App', 'nothing but quotes'],
    ['Leak $%HOME% ${NSISDIR} $0', 'Leak $$%HOME% $${NSISDIR} $$0', 'Leak%HOME%{NSISDIR}0', 'Leak $$%HOME% $${NSISDIR} $$0', 'no $ form is expanded'],
    ['My*App?', 'My*App?', 'MyApp', 'MyApp', 'no wildcard reaches Delete'],
    ['a: b/c\\d|e<f>', 'a: b/c\\d|e<f>', 'abcdef', 'a bcdef', 'file-name characters leave shortcuts'],
    ['Line\nBreak\tTab', 'LineBreakTab', 'LineBreakTab', 'LineBreakTab', 'control characters never end a line'],
    ['Dots... ', 'Dots... ', 'Dots', 'Dots', 'trailing dots and spaces leave shortcuts'],
    ['::', '::', 'App', 'App', 'nothing left of the shortcut name'],
    ['Café 日本', 'Café 日本', 'Café日本', 'Café 日本', 'non-ASCII letters stay'],
  ])('%j', (appName, display, base, shortcut) => {
    expect(buildNsisScript({ ...params, appName })).toBe(expected({ display, base, shortcut }));
  });

  it('names the icon when there is one', () => {
    const icon = '/c/packages/budgettracker-1/app/app-icon.ico';
    expect(buildNsisScript({ ...params, appName: 'Budget Tracker', iconIco: icon })).toBe(
      expected({ display: 'Budget Tracker', base: 'BudgetTracker', shortcut: 'Budget Tracker', icon }),
    );
  });

  it('keeps a quote in a path as $\\" and doubles $ in paths', () => {
    const script = buildNsisScript({ ...params, appName: 'A', stagingDir: '/c/x"$y/app' });
    expect(script).toContain('  File /r "/c/x$\\"$$y/app\\*.*"\n');
  });

  it('writes version and company, quotes removed from the company', () => {
    const script = buildNsisScript({ ...params, appName: 'A', version: 'v2.x.10-beta', companyName: '"Acme" $Co' });
    expect(script).toContain('VIProductVersion "2.0.10.0"\n');
    expect(script).toContain('VIAddVersionKey "FileVersion" "v2.x.10-beta"\n');
    expect(script).toContain('VIAddVersionKey "CompanyName" "Acme $$Co"\n');
    expect(buildNsisScript({ ...params, appName: 'A', companyName: '""' })).toContain('"CompanyName" "Quillo Desk"');
  });
});

describe('versionQuad', () => {
  it.each([
    ['1.0.0', '1.0.0.0'],
    ['', '1.0.0.0'],
    ['2', '2.0.0.0'],
    ['1.2.3.4.5', '1.2.3.4'],
    ['1..3', '1.0.3.0'],
    ['v1.rc2', '1.2.0.0'],
  ])('%j → %s', (version, quad) => expect(versionQuad(version)).toBe(quad));
});

describe('helpers', () => {
  it('escapes $ and drops control characters', () => expect(nsisText('a$b\u0000\u001f$')).toBe('a$$b$$'));
  it('cuts trailing dots and spaces of shortcut names', () => expect(shortcutName('x . .')).toBe('x'));
});

/**
 * The installer script makensis compiles: a per-user installer with a folder page, a finish page
 * that can run the app, Start-menu and desktop shortcuts, and an uninstaller that removes exactly
 * what was installed.
 */
import { appBaseName } from './manifest';

export interface NsisScriptParams {
  appName: string;
  exeName: string;
  stagingDir: string;
  outFile: string;
  version?: string;
  companyName?: string;
  iconIco?: string | null;
}

/** Files the installer puts into the install folder besides the executable. */
export const INSTALLED_SIDE_FILES = ['manifest.json', 'app-icon.ico', 'uninstall.exe'] as const;

const CONTROL_CHARACTERS = /[\u0000-\u001f]/g;

/**
 * A value inside a quoted script string. makensis expands "$" forms when it compiles
 * ($%VAR%, ${DEFINE}) and when the installer runs ($0, $INSTDIR), so every "$" is doubled;
 * control characters would end the line.
 */
export function nsisText(value: string): string {
  return String(value).replace(CONTROL_CHARACTERS, '').replace(/\$/g, '$$$$');
}

/** A path inside a quoted script string: like `nsisText`, and a quote kept as NSIS's `$\"`. */
function nsisPath(value: string): string {
  return nsisText(value).replace(/"/g, '$\\"');
}

/** A name without double quotes; `fallback` when nothing is left. */
function unquoted(value: string, fallback: string): string {
  const text = String(value).replace(/"/g, '').replace(CONTROL_CHARACTERS, '');
  return text === '' ? fallback : text;
}

/**
 * A shortcut's file name: the display name without what Windows refuses in file names and
 * without "*" and "?", which the uninstaller's Delete would take as wildcards.
 */
export function shortcutName(displayName: string): string {
  const name = String(displayName)
    .replace(/[*?<>:"/\\|\u0000-\u001f]/g, '')
    .replace(/[. ]+$/, '');
  return name === '' ? 'App' : name;
}

/** Four dotted numbers for VIProductVersion: "1.0.0" → "1.0.0.0". */
export function versionQuad(version: string): string {
  const text = version === '' ? '1.0.0' : version;
  const parts = text.split('.').map((part) => part.replace(/\D/g, '') || '0');
  while (parts.length < 4) parts.push('0');
  return parts.slice(0, 4).join('.');
}

export function buildNsisScript({
  appName,
  exeName,
  stagingDir,
  outFile,
  version = '1.0.0',
  companyName = 'Quillo Desk',
  iconIco = null,
}: NsisScriptParams): string {
  const displayName = unquoted(appName, 'App');
  const display = nsisText(displayName);
  const company = nsisText(unquoted(companyName, 'Quillo Desk'));
  const base = nsisText(appBaseName(appName));
  const exe = nsisPath(exeName);
  const shortcut = nsisText(shortcutName(displayName));
  const versionText = nsisText(version === '' ? '1.0.0' : version);
  const quad = versionQuad(version);

  const lines = [
    '!include "MUI2.nsh"',
    '',
    `Name "${display}"`,
    `OutFile "${nsisPath(outFile)}"`,
    `InstallDir "$LOCALAPPDATA\\${base}"`,
    'RequestExecutionLevel user',
    '',
    `VIProductVersion "${quad}"`,
    `VIAddVersionKey "ProductName" "${display}"`,
    `VIAddVersionKey "CompanyName" "${company}"`,
    `VIAddVersionKey "FileDescription" "${display}"`,
    `VIAddVersionKey "FileVersion" "${versionText}"`,
    `VIAddVersionKey "ProductVersion" "${versionText}"`,
    `VIAddVersionKey "LegalCopyright" "${company}"`,
    '',
    ...(iconIco ? [`!define MUI_ICON "${nsisPath(iconIco)}"`, ''] : []),
    `!define MUI_FINISHPAGE_RUN "$INSTDIR\\${exe}"`,
    `!define MUI_FINISHPAGE_RUN_TEXT "Run ${display} now"`,
    `!define MUI_FINISHPAGE_TEXT "${display} was installed. A shortcut is on your Desktop and in the Start menu."`,
    '',
    '!insertmacro MUI_PAGE_DIRECTORY',
    '!insertmacro MUI_PAGE_INSTFILES',
    '!insertmacro MUI_PAGE_FINISH',
    '!insertmacro MUI_UNPAGE_INSTFILES',
    '!insertmacro MUI_LANGUAGE "English"',
    '',
    'Section "Install"',
    '  SetOutPath "$INSTDIR"',
    `  File /r "${nsisPath(stagingDir)}\\*.*"`,
    `  CreateShortcut "$SMPROGRAMS\\${shortcut}.lnk" "$INSTDIR\\${exe}"`,
    `  CreateShortcut "$DESKTOP\\${shortcut}.lnk" "$INSTDIR\\${exe}"`,
    '  WriteUninstaller "$INSTDIR\\uninstall.exe"',
    'SectionEnd',
    '',
    'Section "Uninstall"',
    `  Delete "$SMPROGRAMS\\${shortcut}.lnk"`,
    `  Delete "$DESKTOP\\${shortcut}.lnk"`,
    // Only what was installed, then the folder only when it is empty: the user's files stay.
    `  Delete "$INSTDIR\\${exe}"`,
    ...INSTALLED_SIDE_FILES.map((file) => `  Delete "$INSTDIR\\${file}"`),
    '  RMDir "$INSTDIR"',
    'SectionEnd',
  ];
  return '\uFEFF' + lines.join('\n') + '\n';
}

export * from './shareFile';
export * from './shareLink';

export * from './canvasRecord';
export * from './canvasStorage';
export * from './categories';

// The smallest program on our shell: one window on a static hello page. The start-up benchmark
// compares the workbench against it, so the ratio shows what the workbench adds on top of the
// shell and the web view themselves.
#include "shell/app_config.hpp"

extern "C" const uint8_t bench_hello_assets[];
extern "C" const uint8_t bench_hello_assets_end[];

int main(int argc, char** argv) {
  shell::AppConfig config;
  config.identity = {"Hello", "0.0.0", "com.brevaneworks.bench.hello", "Brevane Works", "start-up benchmark"};
  config.window.title = "Hello";
  config.assets = shell::AssetBundle::from_blob(bench_hello_assets, bench_hello_assets_end);
  return shell::run(std::move(config), argc, argv);
}

// Registers the file types for the program named by the first argument (with the icon in the
// PNG file named by the second, if any), in the folders the environment names, as a start of
// the workbench does. Exit status 0 when every step worked.
#include <fstream>
#include <sstream>

#include "file_types/file_associations.hpp"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string icon;
  if (argc > 2) {
    std::ifstream in(argv[2], std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    icon = s.str();
  }
  return quillo::register_file_associations(argv[1], icon) ? 0 : 1;
}

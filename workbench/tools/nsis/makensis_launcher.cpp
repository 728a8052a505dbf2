// makensis.exe: the installer compiler under the name the packaging flow runs. It hands its
// arguments to the system's NSIS compiler, so that program's output and exit code are ours.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  args.push_back(nullptr);
  static char name[] = "makensis";
  args[0] = name;
  ::execvp(name, args.data());
  const int err = errno;
  std::fprintf(stderr,
               "makensis.exe: cannot run the NSIS compiler `makensis` (%s); install the nsis package "
               "(apt-get install nsis)\n",
               std::strerror(err));
  return err == ENOENT ? 127 : 126;
}

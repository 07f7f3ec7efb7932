// Put in place of xdg-open by the end-to-end tests: appends how many arguments it was
// given and the first one to the file named by E2E_OPENED, and opens nothing. Linked
// statically, so that the libraries preloaded into the game (a sanitizer's run-time, the
// faked clock) are not loaded into it as well: a shell script under both of them hangs.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const char* path = std::getenv("E2E_OPENED");
    if (path == nullptr || path[0] == '\0')
        return 1;
    std::FILE* file = std::fopen(path, "a");
    if (file == nullptr)
        return 1;
    std::fprintf(file, "%d %s\n", argc - 1, argc > 1 ? argv[1] : "");
    return std::fclose(file) == 0 ? 0 : 1;
}

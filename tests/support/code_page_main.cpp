// A separate program that reports its ANSI code page: code_page.exe FILE writes GetACP() into FILE
// as a decimal number. Exit code 0 when it was written.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    FILE* file = std::fopen(argv[1], "w");
    if (!file) return 1;
    std::fprintf(file, "%u", GetACP());
    return std::fclose(file) == 0 ? 0 : 1;
}

// zrt-clidocs-gen: writes what the build makes from zrt1ctl's command definitions.
//   zrt-clidocs-gen bash-completion FILE    the bash completion script
//   zrt-clidocs-gen man-sections FILE       help2man's --include file for the manual page
#include <fstream>
#include <iostream>
#include <string>

#include "cli/clidocs.h"
#include "cli/commandline.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: zrt-clidocs-gen bash-completion|man-sections FILE\n";
        return 2;
    }
    const std::string what = argv[1];
    const zcli::CommandLine line;
    std::string text;
    if (what == "bash-completion") {
        text = zcli::BashCompletion(line.app);
    } else if (what == "man-sections") {
        text = zcli::ManualPageSections(line.app);
    } else {
        std::cerr << "zrt-clidocs-gen: unknown output " << what << "\n";
        return 2;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        std::cerr << "zrt-clidocs-gen: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}

// Entry paths over the harness's tree: found ones in every spelling, missing
// ones, and those that would leave the root.
#include <string>

#include "common/Seeds.h"
#include "support/TestText.h"

void fuzz::MakeSeeds(Seeds& seeds) {
    using testing_support::Sjis;
    const std::pair<const char*, std::string> paths[] = {
        {"file", "a.txt"},
        {"upper-case", "A.TXT"},
        {"subdirectory", "sub/b.txt"},
        {"backslash", "SUB\\B.TXT"},
        {"deeper", "sub2/deeper/c.bin"},
        {"cp932-name", Sjis(u8"script/表.txt")},
        {"utf8-name-asked-in-cp932", Sjis(u8"script/表名.txt")},
        {"empty-file", "empty/zero.dat"},
        {"directory", "emptydir"},
        {"trailing-separator", "a.txt/"},
        {"dot", "./a.txt"},
        {"double-separator", "sub//b.txt"},
        {"parent", "../outside.txt"},
        {"parent-inside", "sub/../a.txt"},
        {"neighbour", "../data2/a.txt"},
        {"absolute", "/etc/passwd"},
        {"drive", "c:a.txt"},
        {"empty", ""},
    };
    for (const auto& [name, path] : paths) seeds.Add(name, path);
}

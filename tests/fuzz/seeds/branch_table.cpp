// Branch tables: default lines alone, rule blocks with every operator, a
// block of eight conditions, and the demo's own table.
#include <string>

#include "seeds/DemoScripts.h"
#include "support/ScriptText.h"

namespace {

// Twenty default lines, then the rule blocks.
std::string Table(const std::string& defaults, const std::string& rules) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += defaults + " // line " + std::to_string(i + 1) + "\r\n";
    return text + rules;
}

}  // namespace

void fuzz::MakeSeeds(Seeds& seeds) {
    seeds.Add("defaults", Table("START", ""));
    seeds.Add("defaults-with-header", testing_support::WithHeader(Table("L1\tnote", "")));
    seeds.Add("rules", Table("START",
                             "#1\r\nL1\r\nA >= 3\r\n\r\n// a comment line\r\nB <> 0 // note\r\n"
                             "#2\r\nROUTE_A\r\nA == 3\r\n#2\r\nROUTE_B\r\nB << 20\r\nA >> 1\r\nA <= B\r\n"));
    seeds.Add("eight-conditions", Table("START",
                                        "#0\r\nL2\r\nA == 3\r\nB == 12\r\nA <> B\r\nA >= 1\r\nB <= 12\r\n"
                                        "A << B\r\nB >> A\r\nC == 0\r\n"));
    seeds.Add("missing-label", Table("NOWHERE", "#3\r\nNOBREAK\r\n"));
    AddDemoScripts(seeds, [](const std::string& name) { return name == "iv.txt"; });
}

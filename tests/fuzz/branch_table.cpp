// The branch table ("iv.txt"): the input is the table, read beside a small
// compiled script with a few labels; every key is then chosen, which finds a
// page break in front of a label or is refused as a script error.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/FuzzSupport.h"
#include "common/ScriptSupport.h"
#include "textscript/BranchTable.h"
#include "textscript/ScriptState.h"
#include "textscript/ScriptStateGroup.h"

namespace {

// Labels that tables name; A and B also get values for the conditions.
constexpr std::string_view kScript =
    ".PST A = 3\r\n.PST B = 12\r\n\r\n.LAB START\r\n.DOF\r\n\r\n.LAB L1\r\n.DOF\r\n\r\n.LAB L2\r\n.DOF\r\n\r\n"
    ".LAB ROUTE_A\r\n.DOF\r\n\r\n.LAB ROUTE_B\r\n.DOF\r\n.LAB NOBREAK\r\n.END\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietProcess();
    fuzz::FreshScriptState();
    ScriptStateGroup group;
    FUZZ_CHECK(fuzz::ScriptAccepted([&] { group.Compile(kScript, "start.txt"); }), "the fixed script does not compile");
    const std::string_view table(reinterpret_cast<const char*>(data), size);
    if (!fuzz::ScriptAccepted([&] { group.ReadBranchTable(table, "iv.txt"); })) return 0;
    FUZZ_CHECK(group.branchDefaults.count <= kBranchDefaultCount, "%d default lines", group.branchDefaults.count);
    for (int key = -kBranchDefaultCount - 1; key <= kBranchDefaultCount; ++key) {
        ScriptState* page = nullptr;
        if (!fuzz::ScriptAccepted([&] { page = group.SelectBranch(key); })) continue;
        FUZZ_CHECK(
            page && page->type == ScriptCommand::PAGE && page->Next() && page->Next()->type == ScriptCommand::LAB,
            "key %d chooses no page break in front of a label", key);
    }
    return 0;
}

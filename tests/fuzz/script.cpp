// Scripts: the input is a script text, compiled. A compiled script's labels
// and pages are then looked up: each label found stands right after a page
// break (or is refused as a script error), each page number finds its page.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/FuzzSupport.h"
#include "common/ScriptSupport.h"
#include "textscript/ScriptState.h"
#include "textscript/ScriptStateGroup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietProcess();
    fuzz::FreshScriptState();
    ScriptStateGroup group;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!fuzz::ScriptAccepted([&] { group.Compile(text, "fuzz.txt"); })) return 0;
    FUZZ_CHECK(group.Last() && group.Last()->type == ScriptCommand::RETURN, "a compiled script does not end in RETURN");
    int pages = 0;
    for (ScriptState* s = group.First(); s; s = s->Next()) {
        if (s->type == ScriptCommand::PAGE) {
            ++pages;
            FUZZ_CHECK(s->page == pages && group.FindPage(pages) == s, "page %d is numbered %d", pages, s->page);
        }
        if (s->type != ScriptCommand::LAB || !s->ArgText(0)) continue;
        ScriptState* found = nullptr;
        if (!fuzz::ScriptAccepted([&] { found = group.FindLabel(s->ArgText(0)); })) continue;
        FUZZ_CHECK(
            found && found->type == ScriptCommand::PAGE && found->Next() && found->Next()->type == ScriptCommand::LAB,
            "label '%s' is not found after a page break", s->ArgText(0));
    }
    FUZZ_CHECK(!group.FindPage(pages + 1), "a page past the last is found");
    return 0;
}

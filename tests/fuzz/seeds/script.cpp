// Scripts: every statement form, the comments, messages and voices, the
// header, each kind of line end, and the demo's own scene.
#include <string>

#include "seeds/DemoScripts.h"
#include "support/ScriptText.h"

void fuzz::MakeSeeds(Seeds& seeds) {
    using testing_support::ScriptText;
    using testing_support::WithHeader;
    // Each text is UTF-8 with a bare "\n" at its line ends, so that the loop below can give it
    // other ones. "comments" stops without a line end, which covers a last line that nothing
    // closes.
    const std::pair<const char*, std::u8string_view> scripts[] = {
        {"message", u8"あいう\nえお\n"},
        {"commands-with-a-name",
         u8".CHR a\n.CHL b\n.LGR c\n.WAV d\n.S1A e\n.S1B f\n.S2A g\n.S2B h\n.FLS i\n.RSP l\n.SFS m\n.DGR n\n"
         u8".DON o\n.IVG p\n.SSL q\n.RST s\n.RSX t\n"},
        {"commands-alone", u8".S1M\n.S2M\n.DOF\n.TOF\n.SED\n.END\n.END1 3\n.END2\n"},
        {"pictures", u8".GRP a\n.GRP a b\n"},
        {"variables", u8".PST A = 1\n.PST A + 2\n.PST B - A\n.PJP A > 10 L1\n.PJP 5 = C L1\n\n.LAB L1\n.DOF\n"},
        {"jumps", u8".LAB top\n.CHR a\n\n.LAB next\n.JMP top\n.RJP next\n"},
        {"selections", u8".SEL 1 はい\n.SEL 2 いいえ\n.RMS あ\n.CLM い\n"},
        {"voices", u8"@v001\n「声です」\n.VOI v002\n"},
        {"comments", u8"＃ a comment\n.DOF // note\n//// four\n\n\n.TOF\n＃ end"},
        {"pages", u8"あ\n\n.CHR a\n.LAB x\n\n\n.JMP x\n\n＃\n"},
        {"hero-names", u8"#1さん、#2くん。\n"},
    };
    // Each script goes in twice under two names: "message" becomes "message-crlf" and
    // "message-lf", so the eleven scripts give 22 seeds.
    for (const auto& [name, text] : scripts) {
        seeds.Add(std::string(name) + "-crlf", ScriptText(text));
        seeds.Add(std::string(name) + "-lf", ScriptText(text, "\n"));
    }
    seeds.Add("cr-line-ends", ScriptText(u8".DOF\n.TOF\n", "\r"));
    seeds.Add("header", WithHeader(ScriptText(u8".DOF\n")));
    // The predicate is false for iv.txt alone and true for each other name.
    AddDemoScripts(seeds, [](const std::string& name) { return name != "iv.txt"; });
}

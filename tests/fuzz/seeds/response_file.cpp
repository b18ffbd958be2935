// Response files: every switch, quoted arguments with blanks and quotes,
// line ends of each kind, a nested "@", and an argument longer than a token.
#include <string>

#include "common/Seeds.h"
#include "support/TestText.h"

void fuzz::MakeSeeds(Seeds& seeds) {
    seeds.Add("switches", "-A -D2 -I -M -S -W --SELDRIVER\n");
    seeds.Add("lower-case", "-a\n-d\n-i -m -s -w --seldriver\n");
    seeds.Add("quoted", "\"C:\\Program Files\\game\\orvella.exe\" \"-D\" d\\\"e f\\g\n\"open\nnext\n");
    seeds.Add("line-ends", "one\r\ntwo three\r\n\n\n  \t k\r");
    seeds.Add("nested", "@nested.txt x -W");
    seeds.Add("two-byte", testing_support::Sjis(u8"表\"a b\" -W"));
    seeds.Add("long-argument", std::string(300, 'y') + "\nz");
    seeds.Add("command-line", "orvella.exe -W \"a b\" -D2");
}

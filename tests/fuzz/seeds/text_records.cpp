// Message texts: plain and two-byte characters, the hero's names, a lone
// lead byte at the end, and one longer than the record arrays.
#include <string>

#include "common/Seeds.h"
#include "support/TestText.h"

void fuzz::MakeSeeds(Seeds& seeds) {
    using testing_support::Sjis;
    seeds.Add("ascii", "Hello, world.");
    seeds.Add("two-byte", Sjis(u8"「ようこそ、ここは小さな試しの部屋です。」\n二行目です。"));
    seeds.Add("hero-names", Sjis(u8"#1さん、#2くん。#3 と # と #"));
    seeds.Add("lone-lead-byte", Sjis(u8"あ") + "\x82");
    seeds.Add("long", std::string(1500, 'x') + Sjis(u8"終わり"));
}

// System files from the game's own writer: the start-up's values, names and
// read pages of a pass, both lists with names of the longest length and
// one over it, the last slot out of range, and a file cut inside its record.
#include <string>
#include <vector>

#include "common/Seeds.h"
#include "script/SystemData.h"
#include "support/TestText.h"

void fuzz::MakeSeeds(Seeds& seeds) {
    ResetSystemData();
    seeds.Add("start-up", BuildSystemFile(SystemData, {}, nullptr));
    SystemDataRecord played = SystemData;
    played.LastSaveSlot = 12;
    const std::string family = testing_support::Sjis(u8"山田"), given = testing_support::Sjis(u8"太郎");
    family.copy(played.HeroFamilyName, family.size());
    played.HeroFamilyName[family.size()] = '\0';
    given.copy(played.HeroGivenName, given.size());
    played.HeroGivenName[given.size()] = '\0';
    for (const int page : {0, 1, 7, 8, 100, kCompletedPage}) played.PageReadMap[page / 8] |= 0x80 >> (page % 8);
    const std::vector<std::string> prefixes = {"BGA", "bgb", "A01"};
    seeds.Add("played",
              BuildSystemFile(played, {"ROUTE_A", "ENDING1", std::string(kSystemListNameLimit, 'L')}, &prefixes));
    std::string over = BuildSystemFile(played, {"KEPT"}, &prefixes);
    over.insert(kSystemRecordSize, std::string(kSystemListNameLimit + 1, 'X') + '\0');
    seeds.Add("name-over-the-limit", over);
    played.LastSaveSlot = kSaveSlotCount;
    seeds.Add("slot-out-of-range", BuildSystemFile(played, {}, nullptr));
    seeds.Add("cut-inside-the-record", BuildSystemFile(played, {}, nullptr).substr(0, kSystemRecordSize - 1));
}

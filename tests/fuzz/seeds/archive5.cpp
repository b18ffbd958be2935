// .saf archives from the packer: stored and packed entries, directories three
// deep, names of 20 bytes and two-byte names, an empty entry; and one of the
// other version, whose index is not scrambled.
#include <string>

#include "archive/RawArchive.h"
#include "common/Seeds.h"
#include "support/TestText.h"
#include "tools/saf/SafWriter.h"

namespace {

std::string Text(size_t size, char first) {
    std::string s(size, ' ');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(first + i % 23);
    return s;
}

}  // namespace

void fuzz::MakeSeeds(Seeds& seeds) {
    using saf::Compression;
    {
        saf::SafWriter w;
        w.AddFile("a.txt", "alpha", Compression::Store);
        seeds.Add("one-stored", w.Build());
    }
    {
        saf::SafWriter w;
        w.AddFile("script/start.txt", Text(3000, 'a'), Compression::Zlib);
        seeds.Add("one-packed", w.Build());
    }
    {
        saf::SafWriter w;
        w.AddFile("bgm/BGM01.ogg", Text(2100, 'A'), Compression::Store);
        w.AddFile("bgm/BGM02.ogg", Text(300, 'k'), Compression::Zlib);
        w.AddFile("se/click.wav", Text(100, '0'), Compression::Store);
        w.AddFile("ABCDEFGHIJKLMNOPQRST", "twenty", Compression::Store);
        w.AddFile(testing_support::Sjis(u8"x表/a.txt"), "hyou", Compression::Store);
        w.AddFile("deep/er/still/file.bin", "deep", Compression::Zlib);
        w.AddFile("empty.dat", "", Compression::Store);
        w.AddDirectory("nothing");
        seeds.Add("tree", w.Build());
    }
    {
        RawArchive raw;
        raw.version = 0x0500;
        raw.scramble = false;
        raw.records = {{RawArchive::Dir(" "), 1, 0, 1}, {"plain.txt", 1, 5, 0}};
        raw.payloads = {{1, "plain"}};
        seeds.Add("other-version", raw.Build());
    }
}

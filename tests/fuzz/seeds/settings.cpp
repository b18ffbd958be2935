// Settings files: every key with its usual values, values out of range, a
// quoted font name, blanks and comments, other sections, the Options line,
// and an empty file.
#include <string>

#include "common/Seeds.h"
#include "support/TestText.h"

void fuzz::MakeSeeds(Seeds& seeds) {
    using testing_support::Sjis;
    seeds.Add("usual", Sjis(u8"[ORVELLA]\r\nFullScreen=0\r\nDisplaySpeed=1\r\nTextSkip1=1\r\nTextSkip2=0\r\n"
                            u8"BaseColor=64,64,240,160\r\nFontName=ＭＳ 明朝\r\nEnableVoice=1\r\nEnableBgm=1\r\n"
                            u8"EnableSe=1\r\nMainVolume=50\r\nBgmVolume=40\r\nVoiceVolume=60\r\nSeVolume=50\r\n"
                            u8"SkipFrame=1\r\nRefreshRate=60\r\nSoundFreq=44100\r\nSoundPriority=2\r\nStreamSize=4\r\n"
                            u8"MessageWait=2\r\nMessageSkip=3\r\nOptions=-W -D\r\n"));
    seeds.Add("out-of-range",
              "[orvella]\nFullScreen=7\nDisplaySpeed=300\nBaseColor=-1,999,1\nMainVolume=-5\n"
              "SkipFrame=-3\nStreamSize=99\nMessageWait=-1\nMessageSkip=9\nSoundFreq=-1\n");
    seeds.Add("quotes-blanks-comments",
              "; settings\r\n  [ ORVELLA ]  \r\n  FontName = \"IPAGothic\" \r\nEnableBgm =\r\n; EnableSe=0\r\n"
              "[OTHER]\r\nFullScreen=1\r\n[ORVELLA]\r\nMainVolume=10\r\n");
    seeds.Add("long-font-name", "[ORVELLA]\nFontName=" + std::string(40, 'F') + "\n");
    seeds.Add("empty", "");
}

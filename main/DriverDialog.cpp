#include "main/DriverDialog.h"

#include "host/ChoiceDialog.h"

int ShowDriverDialog(const DisplayDriverRecord* records, int count) {
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i) items.emplace_back(records[i].description);
    int chosen = host::GetChoiceDialog().Choose(
        "ドライバの選択", "このゲームで使用する DirectDraw のドライバを選択して下さい。", items, "OK", "ｷｬﾝｾﾙ");
    return chosen >= 0 && chosen < count ? chosen : -1;
}

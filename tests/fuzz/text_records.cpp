// Message texts: the input is a text (up to its first zero byte), turned into
// the records that the message window types, with the hero's names in place
// of "#1" and "#2".
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/FuzzSupport.h"
#include "draw/text/TextRecord.h"

namespace {

// Two-byte names in CP932, written as bytes so that every build reads them alike.
const char* FamilyName() {
    return "\x8E\x52\x93\x63";
}
const char* GivenName() {
    return "\x91\xBE\x98\x59#1";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietProcess();
    SetHeroNameSources(FamilyName, GivenName);
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const size_t capacity : {kTextRecordCapacity, size_t{1}, size_t{7}}) {
        auto records = std::make_unique<TextRecord[]>(capacity);
        TextRecord* end = ParseTextRecords(records.get(), capacity, text.c_str());
        FUZZ_CHECK(end > records.get() && end <= records.get() + capacity, "%td records written into %zu",
                   end - records.get(), capacity);
        FUZZ_CHECK((end - 1)->kind == RecordEnd, "the last record is not the end");
        for (TextRecord* r = records.get(); r < end - 1; ++r)
            FUZZ_CHECK(r->kind != RecordEnd, "an end record before the last");
    }
    SetHeroNameSources(nullptr, nullptr);
    return 0;
}

// String tables: rows read from a resource (plain or "ZXML"), then texts looked up with their
// % forms expanded against parameters that hold % forms themselves.
#include <list>

#include "files/stringtable.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    TFuzzResource resource("fuzz_strings.xml", data, size);
    TStringTable table;
    table.mQuiet = true;
    table.LoadStringTable("fuzz_strings.xml");
    str params[] = {"one", "%2%", "%%", "%a%", ""};
    for (char const* label : {"a", "b", "c", "x", "name", "text", "FLASH_1", "flash1_1"}) {
        table.GetString(label, 5, params);
        table.GetString(label, 0, nullptr);
        table.GetString(label);
    }
    std::list<str> flash;
    table.GetFlashStrings(flash);
    for (str const& label : flash)
        table.GetString(label, 2, params);
    return 0;
}

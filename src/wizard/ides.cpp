/*
 * Tells which IDEs a package belongs to from the run-time packages it imports, and words a list of
 * IDEs for the user. A constant table pairs run-time file names with one or two Ide records.
 * IdesFor matches the imports against it and returns pointers into the table, and IdeNames reads
 * the display names through such pointers. The table lasts as long as the program, so nobody frees
 * the pointers, and two packages for the same IDE get the same address.
 */
#include "wizard/ides.h"

#include "base/strutils.h"

namespace {

// Both arrays have two slots. A row that fills one leaves the other zeroed, so a null runtime or a
// null name marks an unused slot that the lookup has to skip.
struct Version {
  const char* runtimes[2];  // the run-time packages that carry the version
  Ide ides[2];
};

// Each IDE's key is HKEY_CURRENT_USER\Software\<maker>\<product>\<version>.
// Versions 3 to 7 name their run-time library in the VCL's package; from
// version 6 on it has one of its own. Version 12 (from its Update 3) and 13
// have a 64-bit edition, which keeps its lists beside the 32-bit one's.
// clang-format off
const Version kVersions[] = {
    {{"vcl30.dpl"}, {{"Delphi 3", L"Borland\\Delphi\\3.0", L"delphi32.exe"}}},
    {{"vcl35.bpl"}, {{"C++Builder 3", L"Borland\\C++Builder\\3.0", L"bcb.exe"}}},
    {{"vcl40.bpl"}, {{"Delphi 4", L"Borland\\Delphi\\4.0", L"delphi32.exe"},
                     {"C++Builder 4", L"Borland\\C++Builder\\4.0", L"bcb.exe"}}},
    {{"vcl50.bpl"}, {{"Delphi 5", L"Borland\\Delphi\\5.0", L"delphi32.exe"},
                     {"C++Builder 5", L"Borland\\C++Builder\\5.0", L"bcb.exe"}}},
    {{"rtl60.bpl", "vcl60.bpl"}, {{"Delphi 6", L"Borland\\Delphi\\6.0", L"delphi32.exe"},
                                  {"C++Builder 6", L"Borland\\C++Builder\\6.0", L"bcb.exe"}}},
    {{"rtl70.bpl", "vcl70.bpl"}, {{"Delphi 7", L"Borland\\Delphi\\7.0", L"delphi32.exe"}}},
    {{"rtl90.bpl"}, {{"Delphi 2005", L"Borland\\BDS\\3.0", L"bds.exe"}}},
    {{"rtl100.bpl"}, {{"Developer Studio 2006", L"Borland\\BDS\\4.0", L"bds.exe"},
                      {"RAD Studio 2007", L"Borland\\BDS\\5.0", L"bds.exe"}}},
    {{"rtl120.bpl"}, {{"RAD Studio 2009", L"CodeGear\\BDS\\6.0", L"bds.exe"}}},
    {{"rtl140.bpl"}, {{"RAD Studio 2010", L"CodeGear\\BDS\\7.0", L"bds.exe"}}},
    {{"rtl150.bpl"}, {{"RAD Studio XE", L"Embarcadero\\BDS\\8.0", L"bds.exe"}}},
    {{"rtl160.bpl"}, {{"RAD Studio XE2", L"Embarcadero\\BDS\\9.0", L"bds.exe"}}},
    {{"rtl170.bpl"}, {{"RAD Studio XE3", L"Embarcadero\\BDS\\10.0", L"bds.exe"}}},
    {{"rtl180.bpl"}, {{"RAD Studio XE4", L"Embarcadero\\BDS\\11.0", L"bds.exe"}}},
    {{"rtl190.bpl"}, {{"RAD Studio XE5", L"Embarcadero\\BDS\\12.0", L"bds.exe"}}},
    {{"rtl200.bpl"}, {{"RAD Studio XE6", L"Embarcadero\\BDS\\14.0", L"bds.exe"}}},
    {{"rtl210.bpl"}, {{"RAD Studio XE7", L"Embarcadero\\BDS\\15.0", L"bds.exe"}}},
    {{"rtl220.bpl"}, {{"RAD Studio XE8", L"Embarcadero\\BDS\\16.0", L"bds.exe"}}},
    {{"rtl230.bpl"}, {{"RAD Studio 10 Seattle", L"Embarcadero\\BDS\\17.0", L"bds.exe"}}},
    {{"rtl240.bpl"}, {{"RAD Studio 10.1 Berlin", L"Embarcadero\\BDS\\18.0", L"bds.exe"}}},
    {{"rtl250.bpl"}, {{"RAD Studio 10.2 Tokyo", L"Embarcadero\\BDS\\19.0", L"bds.exe"}}},
    {{"rtl260.bpl"}, {{"RAD Studio 10.3 Rio", L"Embarcadero\\BDS\\20.0", L"bds.exe"}}},
    {{"rtl270.bpl"}, {{"RAD Studio 10.4 Sydney", L"Embarcadero\\BDS\\21.0", L"bds.exe"}}},
    {{"rtl280.bpl"}, {{"RAD Studio 11 Alexandria", L"Embarcadero\\BDS\\22.0", L"bds.exe"}}},
    {{"rtl290.bpl"}, {{"RAD Studio 12 Athens", L"Embarcadero\\BDS\\23.0", L"bds.exe", true}}},
    {{"rtl370.bpl"}, {{"RAD Studio 13 Florence", L"Embarcadero\\BDS\\37.0", L"bds.exe", true}}},
};
// clang-format on

}  // namespace

// The order of the imports decides, not that of the table: with "other.bpl", "vcl60.bpl",
// "rtl70.bpl" the first matches no row, the second returns both IDEs of its row, and the third is
// not looked at.
std::vector<const Ide*> IdesFor(const std::vector<std::string>& imports) {
  std::vector<const Ide*> ides;
  for (const std::string& import : imports)
    for (const Version& version : kVersions)
      for (const char* runtime : version.runtimes) {
        if (!runtime || !AsciiSameText(import.c_str(), runtime)) continue;
        // A row with one IDE has a null name in its second slot; passing it on would make IdeNames
        // build a string from null.
        for (const Ide& ide : version.ides)
          if (ide.name) ides.push_back(&ide);
        // Leaving at the first match keeps an IDE from being listed twice when a package imports
        // both rtl60.bpl and vcl60.bpl.
        return ides;
      }
  return ides;
}

std::string IdeNames(const std::vector<const Ide*>& ides) {
  std::string names;
  // The test for the first name comes before the one for the last, since a single name is both and
  // takes no separator. Three names read "A, B and C".
  for (size_t i = 0; i < ides.size(); ++i)
    names += (i == 0 ? "" : i + 1 == ides.size() ? " and " : ", ") + std::string(ides[i]->name);
  return names;
}

#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace kv {

// The start-up check of both programs, the game (korvane) and the headless
// job (kv_headless): one rule for what data is refused and how it is named.
// Every pack is opened into its slot and checked whole (checksum included,
// a Documents copy refused for the bundle one); a language whose pack is
// refused gives way to a whole one; every refusal reaches the error record
// and so the collected report, one line each naming the file and why.
namespace StartupCheck {

// The pack files of the five slots, textures from the folder of the
// device's texture set ("tex_SD/" or "tex_HD/").
std::vector<std::string> packFiles(const char* textureDirectory = "tex_SD/");

// From now on every error report (kind 0) of the record is kept, each
// distinct text once, its line feeds as ": " ("Pack refused: data.bin: bad
// checksum"). echo, when given, also gets each new line at once (prefix
// before it, a line feed after). Safe from any thread.
void collectReports(std::FILE* echo = nullptr, const char* prefix = "");
void stopCollecting();
std::vector<std::string> reports();

// Opens the five packs into their slots and checks each whole, checksum
// included; a refused one is reported ("Pack refused: FILE: REASON"). One
// line per pack to out when given. False when any pack was refused: the
// game does not run on part of its data. refused, when given, gets
// "FILE: REASON" of each refused pack, "; " between them.
bool openPacks(std::FILE* out, const char* textureDirectory = "tex_SD/", std::string* refused = nullptr);

// The language table of language (or a whole one instead); false (and
// reported) when no language pack is whole.
bool loadLanguage(int language);

// Reads whole what the first screens draw with (the fonts of the language
// loadLanguage chose, the system font and skin, the UI atlas and frames, the
// navigation layout): each resource refused, because it is missing, does not
// inflate or does not decode, is reported by name and reason ("Resource refused:
// /gen/font/default_efigs.fm in data.bin: damaged"). False when any was;
// refused, when given, gets "NAME: REASON" of each, "; " between them.
bool readFirstScreens(std::string* refused = nullptr);

} // namespace StartupCheck

} // namespace kv

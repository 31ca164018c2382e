// kv_audiotool SOURCE.json AUDIO_DIR EVENTS_JSON
// Synthesises every sound of the game from a compact description and writes
// the sound banks into AUDIO_DIR ("MasterBank.bank", "MasterBank.strings.bank",
// "Menus.bank", "Common.bank", "World0.bank" ...) and the sound table (the
// event paths in table order, {"Events": [...]}) to EVENTS_JSON.
//
// The source:
//   "EffectRate", "MusicRate": sample rates of the short effects (16-bit WAV)
//     and of the "ogg" sounds (Ogg Vorbis loops).
//   "Sounds": name -> clip: "wave" (sine, square, saw, triangle, noise),
//     "freq", "to" (sweep end), "notes" (frequencies in turn), "chord"
//     (ratios sounding with each), "length", "attack", "release", "noise",
//     "lowpass", "tremolo" [rate, depth], "gain", "seed", "format" ("wav"
//     or "ogg").
//   "Events": the sound table, one entry per index in order: either
//     [path, bank, sound, pitch] or {"path", "bank", "loop", "layers": [{
//     "sound", "gain", "pitch", "param", "gainCurve": [[x, y]...],
//     "pitchCurve": [[x, y]...]}]}. The bank is "Master", "Menus" or
//     "Common"; "" leaves the path to a world bank.
//   "Worlds": per world, the events of "/World<n>.bank" in the same object
//     form; the first is the world's ambience.
// Every clip is made deterministically: the same source gives the same bytes.
#include "tools/lib/AudioBankWriter.h"
#include "tools/lib/ToolFiles.h"

#include <json/json.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace {

// Turns the JSON source into encoded samples and events, collected in one bank writer per bank
// name. runAudioTool reads all clip recipes first, then passes the table's events and the worlds'
// events to ToolBanks, which synthesises a clip when an event of a bank first needs it. The event
// paths are gathered on the way and become the text of the strings bank. Files are written only
// after the whole source has been accepted. Helpers report a problem on stderr and return false,
// which travels up to main as exit code 1.
constexpr unsigned kTableSize = 419;

// A clip as described, not yet synthesised. The ogg flag later selects both the encoder and the
// sample rate.
struct ToolClip {
    kv::SynthSpec recipe;
    bool ogg = false;
};

// The result is false in every case, so a caller can report and give up in one statement. Callers
// further up add their own line: an unknown sound in entry 5 prints "unknown sound ..." and then
// "entry 5 refused".
bool failAudioTool(const std::string& message)
{
    std::fprintf(stderr, "kv_audiotool: %s\n", message.c_str());
    return false;
}

// A missing key arrives as null and counts as an empty list, which is how "notes" and "chord" stay
// optional. After a failure the list may hold the items before the bad one, so the caller must
// drop it.
bool readFloatList(const Json::Value& v, std::vector<float>& out)
{
    if (v.isNull()) {
        return true;
    }
    if (!v.isArray()) {
        return false;
    }
    for (const Json::Value& item : v) {
        if (!item.isNumeric()) {
            return false;
        }
        out.push_back(item.asFloat());
    }
    return true;
}

// Every key is optional; the second argument of each get is the value for a missing key. The clip
// is filled in place and is only fit for use when the result is true.
bool readClip(const std::string& name, const Json::Value& v, ToolClip& clip)
{
    if (!v.isObject()) {
        return failAudioTool("sound " + name + " is not an object");
    }
    kv::SynthSpec& s = clip.recipe;
    s.wave = v.get("wave", "sine").asString();
    s.freq = v.get("freq", 440.0).asFloat();
    s.freqEnd = v.get("to", 0.0).asFloat();
    s.length = v.get("length", 0.2).asFloat();
    s.attack = v.get("attack", 0.005).asFloat();
    s.release = v.get("release", 0.05).asFloat();
    s.noise = v.get("noise", 0.0).asFloat();
    s.lowpass = v.get("lowpass", 0.0).asFloat();
    s.gain = v.get("gain", 0.5).asFloat();
    s.seed = v.get("seed", 1).asUInt();
    const Json::Value& tremolo = v["tremolo"];
    // Any other shape than a pair leaves the tremolo fields at the defaults of the recipe, without
    // a message.
    if (tremolo.isArray() && tremolo.size() == 2) {
        s.tremoloRate = tremolo[0].asFloat();
        s.tremoloDepth = tremolo[1].asFloat();
    }
    if (!readFloatList(v["notes"], s.notes) || !readFloatList(v["chord"], s.chord)) {
        return failAudioTool("sound " + name + ": notes and chord are lists of numbers");
    }
    const std::string format = v.get("format", "wav").asString();
    clip.ogg = format == "ogg";
    if (!clip.ogg && format != "wav") {
        return failAudioTool("sound " + name + ": format is wav or ogg");
    }
    // The bound keeps a mistyped length from producing a huge clip: 30 seconds at the default rate
    // of 24000 is already 720000 samples.
    if (s.length <= 0.0f || s.length > 30.0f) {
        return failAudioTool("sound " + name + ": length must lie in (0, 30] seconds");
    }
    return true;
}

// Null means no curve and is accepted, leaving the list empty. Points keep the order of the
// source, and a fifth point refuses the whole curve.
bool readCurve(const Json::Value& v, std::vector<std::pair<float, float>>& out)
{
    if (v.isNull()) {
        return true;
    }
    if (!v.isArray() || v.size() > 4) {
        return false;
    }
    for (const Json::Value& point : v) {
        if (!point.isArray() || point.size() != 2 || !point[0].isNumeric() || !point[1].isNumeric()) {
            return false;
        }
        out.push_back({point[0].asFloat(), point[1].asFloat()});
    }
    return true;
}

// The banks under construction, with each bank's samples by clip name.
class ToolBanks {
public:
    // The clip map is held by reference, so it must outlive this object; runAudioTool declares it
    // first for that reason.
    ToolBanks(const std::map<std::string, ToolClip>& clips, int effectRate, int musicRate)
        : m_clips(clips)
        , m_effectRate(effectRate)
        , m_musicRate(musicRate)
    {
    }

    // Builds the complete event before handing it to the bank's writer, so a refused entry adds no
    // event. The path is set only on success. The bank name comes from the caller, which has
    // already picked it out of a table entry or made it from the world's number.
    bool addEvent(const std::string& bank, const Json::Value& entry, std::string& path)
    {
        kv::AudioEventSpec event;
        if (entry.isArray()) {
            // The short form makes a single layer that sets only pitch and sample; gain, curves
            // and looping stay at the defaults of the spec types. Element 1, the bank, was read by
            // the caller.
            if (entry.size() != 4 || !entry[0].isString() || !entry[2].isString() || !entry[3].isNumeric()) {
                return failAudioTool("a short entry is [path, bank, sound, pitch]");
            }
            event.path = entry[0].asString();
            kv::AudioLayerSpec layer;
            layer.pitch = entry[3].asFloat();
            if (!sampleOf(bank, entry[2].asString(), layer.sample)) {
                return false;
            }
            event.layers.push_back(layer);
        } else if (entry.isObject()) {
            event.path = entry["path"].asString();
            event.loop = entry.get("loop", false).asBool();
            for (const Json::Value& l : entry["layers"]) {
                kv::AudioLayerSpec layer;
                layer.gain = l.get("gain", 1.0).asFloat();
                layer.pitch = l.get("pitch", 1.0).asFloat();
                layer.parameter = l.get("param", "").asString();
                if (!readCurve(l["gainCurve"], layer.gainCurve) || !readCurve(l["pitchCurve"], layer.pitchCurve)) {
                    return failAudioTool(event.path + ": a curve is up to four [x, y] points");
                }
                // Sample numbers belong to one bank, so the lookup needs the bank as well as the
                // clip name.
                if (!sampleOf(bank, l["sound"].asString(), layer.sample)) {
                    return false;
                }
                event.layers.push_back(layer);
            }
        } else {
            return failAudioTool("an event is an array or an object");
        }
        if (event.path.empty()) {
            return failAudioTool("an event has no path");
        }
        path = event.path;
        // The first event of a bank also creates its writer, through the map's operator[].
        m_writers[bank].addEvent(event);
        return true;
    }

    // Asking for a bank that has received no events creates an empty writer, so its file is still
    // built.
    kv::AudioBankWriter& writer(const std::string& bank) { return m_writers[bank]; }

private:
    // Finds the clip's sample number in this bank, encoding the clip on first use. If three events
    // of "Menus" and one of "Common" use the same clip, it is encoded twice, once for each bank,
    // and the two numbers may differ.
    bool sampleOf(const std::string& bank, const std::string& clip, uint32_t& index)
    {
        auto known = m_samples[bank].find(clip);
        if (known != m_samples[bank].end()) {
            index = known->second;
            return true;
        }
        auto found = m_clips.find(clip);
        if (found == m_clips.end()) {
            return failAudioTool("unknown sound " + clip);
        }
        const ToolClip& c = found->second;
        std::vector<uint8_t> bytes;
        if (c.ogg) {
            bytes = kv::encodeOggMono(kv::synthesize(c.recipe, m_musicRate), m_musicRate, 0.1f);
            if (bytes.empty()) {
                return failAudioTool("cannot encode " + clip);
            }
        } else {
            bytes = kv::encodeWavMono16(kv::synthesize(c.recipe, m_effectRate), m_effectRate);
        }
        // The first argument tells the writer the encoding: 1 for Ogg Vorbis, 0 for WAV. It must
        // agree with the branch taken above.
        index = m_writers[bank].addSample(c.ogg ? 1 : 0, std::move(bytes));
        // Remembered only after encoding has succeeded, so that later layers of this bank share
        // the sample.
        m_samples[bank][clip] = index;
        return true;
    }

    const std::map<std::string, ToolClip>& m_clips;
    int m_effectRate;
    int m_musicRate;
    std::map<std::string, kv::AudioBankWriter> m_writers;
    std::map<std::string, std::map<std::string, uint32_t>> m_samples;
};

bool runAudioTool(const char* source, const std::string& audioDir, const char* eventsPath)
{
    Json::Value root;
    if (!kv::readToolJson("kv_audiotool", source, root)) {
        return false;
    }
    std::map<std::string, ToolClip> clips;
    const Json::Value& sounds = root["Sounds"];
    for (const std::string& name : sounds.getMemberNames()) {
        // The map entry is created here and filled by readClip; a bad clip ends the run before any
        // bank exists.
        if (!readClip(name, sounds[name], clips[name])) {
            return false;
        }
    }
    ToolBanks banks(clips, root.get("EffectRate", 24000).asInt(), root.get("MusicRate", 24000).asInt());
    const Json::Value& events = root["Events"];
    // The count must match because an entry's position is its index in the sound table. The error
    // text spells the number out, so change it together with kTableSize.
    if (!events.isArray() || events.size() != kTableSize) {
        return failAudioTool("\"Events\" must list exactly 419 entries");
    }
    const std::set<std::string> bankNames = {"Master", "Menus", "Common"};
    Json::Value table(Json::arrayValue);
    std::set<std::string> seen;
    std::string allPaths;
    for (unsigned i = 0; i < kTableSize; ++i) {
        const Json::Value& entry = events[i];
        std::string path;
        const std::string bank = entry.isArray() ? entry[1].asString() : entry["bank"].asString();
        // An empty or missing bank puts only the path into the table. The event itself, with its
        // layers, is expected among the "Worlds".
        if (bank.empty()) {
            path = entry.isArray() ? entry[0].asString() : entry["path"].asString();
        } else if (bankNames.count(bank) == 0) {
            return failAudioTool("entry " + std::to_string(i) + ": unknown bank " + bank);
        } else if (!banks.addEvent(bank, entry, path)) {
            return failAudioTool("entry " + std::to_string(i) + " refused");
        }
        // Paths must be unique within the table only. World events are not checked against it,
        // since several worlds may define the same path that the table lists once.
        if (!seen.insert(path).second) {
            return failAudioTool("entry " + std::to_string(i) + " repeats the path " + path);
        }
        table.append(path);
        allPaths += path + "\n";
    }
    const Json::Value& worlds = root["Worlds"];
    for (unsigned w = 0; w < worlds.size(); ++w) {
        // The same name is made again when the files are written; both must agree, or the file
        // would come from an empty writer.
        const std::string bank = "World" + std::to_string(w);
        for (const Json::Value& entry : worlds[w]) {
            std::string path;
            if (!banks.addEvent(bank, entry, path)) {
                return failAudioTool(bank + " refused");
            }
            allPaths += path + "\n";
        }
    }
    // "Strings" is not among the accepted bank names, so no table entry can add events to this
    // writer. The text must be added before the loop below builds the banks.
    banks.writer("Strings").addText(allPaths);

    // Pairs each file name with the key of its writer; the two differ for the master and strings
    // banks.
    const std::pair<const char*, std::string> files[] = {
        {"MasterBank.bank", "Master"}, {"MasterBank.strings.bank", "Strings"}, {"Menus.bank", "Menus"},
        {"Common.bank", "Common"},
    };
    for (const auto& file : files) {
        if (!kv::writeToolOutput("kv_audiotool", (audioDir + "/" + file.first).c_str(), banks.writer(file.second).build())) {
            return false;
        }
    }
    for (unsigned w = 0; w < worlds.size(); ++w) {
        const std::string name = audioDir + "/World" + std::to_string(w) + ".bank";
        if (!kv::writeToolOutput("kv_audiotool", name.c_str(), banks.writer("World" + std::to_string(w)).build())) {
            return false;
        }
    }
    Json::Value out(Json::objectValue);
    out["Events"] = table;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = " ";
    // writeString ends without a newline, so one is added.
    const std::string text = Json::writeString(builder, out) + "\n";
    return kv::writeToolOutput("kv_audiotool", eventsPath, std::vector<uint8_t>(text.begin(), text.end()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: kv_audiotool SOURCE.json AUDIO_DIR EVENTS_JSON\n");
        return 2;
    }
    return runAudioTool(argv[1], argv[2], argv[3]) ? 0 : 1;
}

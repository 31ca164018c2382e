#pragma once

#include "foundation/text/String.h"

#include <cstdint>

class LogicJSONArray;
class LogicStaticDataReader;

// A supported language: its names and the addresses of its pages.
class LogicLanguageData {
public:
    static constexpr int32_t LANGUAGE_COUNT = 14;

    // Fills records[0..13]; more than 14 elements are refused.
    static void loadAll(const LogicJSONArray* languages, LogicLanguageData* records, LogicStaticDataReader& reader);

    int32_t m_id = 0;
    String m_nameUppercase;
    String m_nameLowercase;
    String m_nameNative;
    String m_newsUrl;
    String m_termsAndServiceUrl;
    String m_parentsGuideUrl;
    String m_privacyPolicyUrl;
};

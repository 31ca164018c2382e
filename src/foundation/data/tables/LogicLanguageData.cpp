/*
 * Copies the language array into a caller-owned block of LANGUAGE_COUNT records, element i into
 * record i. An array that fails the capacity check is dropped as a whole before a record is
 * touched.
 */
#include "foundation/data/tables/LogicLanguageData.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicStaticDataReader.h"

void LogicLanguageData::loadAll(const LogicJSONArray* languages, LogicLanguageData* records,
                                LogicStaticDataReader& reader)
{
    if (!reader.checkCapacity(languages, nullptr, LANGUAGE_COUNT)) {
        return;
    }
    // Only as many records as there are elements are written. With 12 languages, records 12 and 13
    // keep what they held, which is id 0 and empty names in fresh records.
    for (int32_t i = 0; i < LogicStaticDataReader::sizeOf(languages); ++i) {
        LogicStaticDataReader::Scope scope(reader, i);
        const LogicJSONObject* element = reader.getObjectAt(languages, i);
        LogicLanguageData& language = records[i];
        language.m_id = reader.getInt(element, "Id");
        language.m_nameUppercase = reader.getString(element, "NameUppercase");
        language.m_nameLowercase = reader.getString(element, "NameLowercase");
        language.m_nameNative = reader.getString(element, "NameNative");
        language.m_newsUrl = reader.getString(element, "NewsURL");
        language.m_termsAndServiceUrl = reader.getString(element, "TermsAndServiceURL");
        language.m_parentsGuideUrl = reader.getString(element, "ParentsGuideURL");
        language.m_privacyPolicyUrl = reader.getString(element, "PrivacyPolicyURL");
    }
}

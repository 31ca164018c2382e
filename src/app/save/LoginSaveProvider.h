#pragma once

#include <cstdint>

#include "app/save/LocalSave.h"

namespace kv {

// The save file's view of one of the login providers (0 social network,
// 1 game centre): its state, and its credentials written and read by the
// provider itself. Without the provider it is written as absent and reads
// nothing.
class LoginSaveProvider : public SaveProvider {
public:
    explicit LoginSaveProvider(int32_t index) : m_index(index) {}

    int32_t saveState() const override;
    void writeCredentials(SaveWriter& out) const override;
    // The provider reads a staging copy: cut or damaged credentials change
    // nothing and end the block.
    bool readCredentials(SaveReader& in, uint32_t version) override;

private:
    int32_t m_index;
};

// The two the application hands the save file.
LoginSaveProvider& loginSaveProvider(int32_t index);

}  // namespace kv

/*
 * Fills the global slots for the store, the support client and local notifications where they are
 * still empty. The constructor keeps ownership of the store and support client in m_parts and
 * hands out raw pointers. The destructor clears a slot only while it still holds that same object,
 * so one installed later by another owner stays.
 */
#include "app/core/AppPlatform.h"

#include <string>

#include "foundation/system/File.h"
#include "platform/notifications/LocalNotification.h"
#include "platform/store/DesktopStore.h"
#include "platform/support/PlatformSupport.h"
#include "platform/support/SupportClient.h"

namespace kv {

namespace {

f::DesktopStoreSettings storeSettings()
{
    f::DesktopStoreSettings settings;
    settings.cataloguePath = f::File::getBundleDirectory() + "/store/catalogue.json";
    // The player confirms every payment in the store's own alert.
    settings.confirmPayments = true;
    return settings;
}

}  // namespace

struct AppPlatform::Parts {
    std::unique_ptr<f::DesktopStore> store;
    std::unique_ptr<f::DesktopSupport> support;
};

AppPlatform::AppPlatform() : m_parts(std::make_unique<Parts>())
{
    if (f::StoreService::current() == nullptr) {
        m_parts->store = std::make_unique<f::DesktopStore>(storeSettings());
        f::StoreService::install(m_parts->store.get());
    }
    if (f::PlatformSupport::client() == nullptr) {
        m_parts->support = std::make_unique<f::DesktopSupport>();
        f::PlatformSupport::setClient(m_parts->support.get());
    }
    // The planner's reminders are scheduled only once an instance exists.
    if (f::LocalNotification::instance() == nullptr) {
        f::LocalNotification::create();
    }
}

AppPlatform::~AppPlatform()
{
    // Clearing the slot here, in the destructor's body, comes before m_parts frees its objects, so
    // the slot is not left pointing at a deleted client; the store below follows the same order.
    if (m_parts->support && f::PlatformSupport::client() == m_parts->support.get()) {
        f::PlatformSupport::setClient(nullptr);
    }
    if (m_parts->store && f::StoreService::current() == m_parts->store.get()) {
        f::StoreService::install(nullptr);
    }
}

bool AppPlatform::storeInstalled() const { return m_parts->store != nullptr; }
bool AppPlatform::supportInstalled() const { return m_parts->support != nullptr; }

}  // namespace kv

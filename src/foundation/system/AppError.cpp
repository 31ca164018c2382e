#include "foundation/system/AppError.h"

namespace f {

AppError::AppError()
    : m_logTimer(0.0f)
    , m_observer(nullptr)
    , m_observerContext(nullptr)
{
}

AppError::~AppError()
{
    clear(m_log);
    clear(m_errors);
}

AppError& AppError::instance()
{
    // Built on first use and never destroyed, so reports made from other
    // static constructors or destructors always find a live record.
    static AppError* record = new AppError();
    return *record;
}

void AppError::addMessage(int kind, const char* text)
{
    lock();
    Observer observer = m_observer;
    void* context = m_observerContext;
    unlock();
    // Called outside the lock so an observer may report or read the record.
    if (observer)
        observer(kind, text ? text : "", context);
}

void AppError::addFatal(const char* text)
{
    lock();
    m_errors.push_back(Entry {static_cast<int64_t>(m_errors.size()), text != nullptr ? text : ""});
    unlock();
}

void AppError::clear(EntryList& list)
{
    EntryList().swap(list);
}

void AppError::setObserver(Observer observer, void* context)
{
    lock();
    m_observer = observer;
    m_observerContext = context;
    unlock();
}

std::string formatErrorDetail(const char* message, const char* detail)
{
    std::string text(message ? message : "");
    text += '\n';
    text += detail ? detail : "";
    return text;
}

void reportErrorDetail(const char* message, const char* detail)
{
    AppError::instance().addMessage(AppError::KindError, formatErrorDetail(message, detail).c_str());
}

} // namespace f

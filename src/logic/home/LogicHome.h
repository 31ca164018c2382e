#pragma once

#include "foundation/data/tables/LogicHomeAccess.h"
#include "logic/LogicArrayList.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/shop/LogicShopHome.h"
#include "logic/time/LogicTimer.h"

#include <cstdint>

class LogicAvatar;
class LogicClientHome;
class LogicDonationTimers;
class LogicGameHome;
class LogicHomeChangeListener;
class LogicIntArray;
class LogicJSONObject;
class LogicLong;
class LogicShop;
class LogicShopItemInfo;
class LogicShopItems;
class LogicSpell;
class LogicSpellCollection;
class LogicSpellDeck;

// The rules-side state of one player's home: the deck and the other owned
// cards, five saved decks, the shop, the chests, the clan donation timers,
// the mail timer, the avatar link and the change listener. The client always
// runs the derived LogicGameHome; this class holds what the commands share.
class LogicHome : public LogicRealtimeListener, public LogicHomeAccess, public LogicShopHome {
public:
    static constexpr int32_t SAVED_DECK_COUNT = 5;
    static constexpr int32_t DECK_SIZE = 8;

    LogicHome();
    ~LogicHome() override;

    // LogicRealtimeListener.
    void destruct() override;
    void tick() override;
    void setAvatar(LogicClientAvatar* avatar) override;
    LogicClientAvatar* getAvatar() override { return m_pAvatar; }
    void setRealtimeListener(LogicRealtimeListener* listener) override;
    LogicRealtimeListener* getRealtimeListener() override { return this; }
    LogicAvatarModifier* getAvatarModifier() override { return m_pAvatarModifier; }
    void fastForward(int32_t seconds, int32_t timestamp) override;

    // LogicHomeAccess.
    bool hasSpell(int32_t dataId) const override;
    int32_t getArenaIndex() const override;

    virtual LogicShop* createShop();
    // False when a byte stream could not store everything.
    virtual bool encode(ChecksumEncoder& encoder) const;
    // False on a read error.
    virtual bool decode(ByteStream& stream);
    // False when the saved home was refused (the home is then unchanged).
    virtual bool loadFromJSON(const LogicJSONObject* object);
    virtual void saveToJSON(LogicJSONObject* object) const;
    virtual void unlockAllSpells();
    virtual void skipTutorial();
    virtual void onSpellAdded(LogicSpell* spell);
    virtual void updateShopDay(int32_t seed, int32_t day);
    virtual bool setShopDay(int32_t seconds, int32_t day, int32_t dayOfYear);
    virtual void setShopItems(const LogicShopItems& items, const LogicShopItemInfo* offer);
    virtual void simulateProgress(int32_t days, bool reset, bool logging, int32_t winRate, int32_t battlesPerDay,
                                  int32_t donationsPerDay, int32_t sleepHours, bool inClan);
    virtual void onChestOpened();
    virtual void onAllianceJoined();
    virtual void addDonatedCardsProgress(int32_t amount);
    virtual void addReceivedCardsProgress(int32_t amount);
    virtual void onSocialButtonPressed0();
    virtual void onSocialButtonPressed1();
    virtual void addSeenReplay(int32_t id);
    virtual bool hasSeenReplay(int32_t id) const;
    virtual void removeSeenReplay(int32_t id);
    virtual int32_t getSeenReplayCount() const;
    virtual int32_t getSeenReplay(int32_t index) const;
    virtual void setTvVersion(int32_t major, int32_t build, int32_t content);
    virtual bool isTvVersion(int32_t major, int32_t build, int32_t content) const;
    virtual void addRequestHistory(const LogicIntArray* ids);
    int32_t getRequestHistoryCount() const override;
    int32_t getRequestHistoryItem(int32_t index) const override;
    virtual int32_t getMailTimerSeconds() const;
    virtual void restartMailTimer(int32_t seconds, int32_t timestamp);
    void setEpicRequestCount(int32_t count) override;
    virtual int32_t getEpicRequestCount() const;
    virtual bool isEpicRequestAvailable() const;
    // Null for a plain home.
    virtual LogicGameHome* getGameHome() { return nullptr; }

    const LogicLong* getHomeId() const { return m_pHomeId; }
    LogicSpellDeck* getSpellDeck() const override { return m_pSpellDeck; }
    LogicSpellCollection* getSpellCollection() const override { return m_pSpellCollection; }
    // Takes ownership; the held deck is cleared and deleted.
    void setSpellDeck(LogicSpellDeck* deck);
    int32_t getSpellCount() const;
    LogicSpell* getSpellByData(int32_t dataId) const;
    // Collection cards first, then deck slots; null past them.
    LogicSpell* getSpellByIndex(int32_t index) const;
    void addSpellScore(int32_t dataId, int32_t amount);
    // After a battle: each owned card (deck and collection) takes the
    // avatar's pending trophy change for it (then 0), and the avatar notes
    // the card with the highest value. Without an avatar nothing changes.
    void applyCardTrophyChanges();
    void setSelectedDeck(int32_t index);
    int32_t getSelectedDeck() const { return m_selectedDeck; }
    // -1 for an empty slot or an index outside the saved decks.
    int32_t getSavedDeckSpell(int32_t deck, int32_t slot) const;
    bool isSavedDeckEmpty(int32_t deck) const;
    void storeSavedDeck(int32_t deck);
    void applySeasonScore(int32_t newTotal);
    // The weights are passed on to the gold of surplus cards.
    void addSpells(LogicRealtimeListener* listener, const LogicSpell* reward, int32_t source, int32_t freeWeight,
                   int32_t paidWeight);
    // Takes and deletes every card of the list.
    void addSpellsFromList(LogicRealtimeListener* listener, LogicArrayList<LogicSpell*>* rewards, int32_t source,
                           int32_t freeWeight, int32_t paidWeight);

    LogicShop* getShop() const override { return m_pShop; }
    LogicClientHome* getClientHome() const { return m_pClientHome; }
    LogicDonationTimers* getDonationTimers() const { return m_pDonationTimers; }
    LogicHomeChangeListener* getChangeListener() const { return m_pListener; }
    // Takes ownership; the held listener is destructed and deleted. Null
    // installs the silent base listener.
    void setChangeListener(LogicHomeChangeListener* listener);
    int32_t getHomeVersion() const { return m_homeVersion; }
    void setHomeVersion(int32_t version) { m_homeVersion = version; }
    const LogicTimer& getMailTimer() const { return m_mailTimer; }

    static int32_t passThrough(int32_t, int32_t value) { return value; }

protected:
    // The constructor's state: empty deck, collection, client home and timers.
    void createParts();
    void deleteParts();
    int32_t* savedDeck(int32_t deck) const;
    // Takes the home id read from a stream (the old one is replaced).
    void setHomeId(LogicLong* id);

    LogicShop* m_pShop;
    LogicSpellDeck* m_pSpellDeck;
    LogicSpellCollection* m_pSpellCollection;
    int32_t m_selectedDeck;
    LogicArrayList<int32_t*> m_savedDecks;
    LogicLong* m_pHomeId;
    LogicClientAvatar* m_pAvatar;
    LogicAvatarModifier* m_pAvatarModifier;
    LogicClientHome* m_pClientHome;
    LogicDonationTimers* m_pDonationTimers;
    LogicHomeChangeListener* m_pListener;
    int32_t m_homeVersion;
    LogicTimer m_mailTimer;

private:
    // Moves collection card index into deck slot, the slot's card (if any)
    // taking its place in the collection.
    void moveCollectionSpellToDeck(int32_t index, int32_t slot);
};

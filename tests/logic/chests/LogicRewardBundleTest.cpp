/*
 * Checks that a reward bundle survives its byte and JSON forms and that loading replaces what was
 * there. The main distinction is between no card list and an empty one: the byte form keeps them
 * apart by a count of -1 or 0. Scroll works in a similar way, with -1 for none and 0 as a real
 * value. The helpers build a fully set card and turn bundles into bytes or text, which the round
 * trips then compare.
 */
#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/json/LogicJSONParser.h"
#include "foundation/text/String.h"
#include "foundation/text/StringBuilder.h"
#include "logic/chests/LogicRewardBundle.h"
#include "logic/cards/LogicSpell.h"
#include "codec/ByteStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Sets values that differ from those of a fresh card, such as level 2 instead of 1, so a field
// dropped on the way can't pass by accident. The card is on the heap and goes to the list it is
// put in.
LogicSpell* card(int32_t dataId, int32_t count)
{
    LogicSpell* spell = new LogicSpell();
    spell->setDataId(dataId);
    spell->setCount(count);
    spell->setLevel(2);
    spell->setTime(123);
    spell->addScore(40);
    spell->setNew(true);
    spell->setNewCount(3);
    spell->setStatCount(8);
    return spell;
}

std::string textOf(const LogicJSONObject& object)
{
    StringBuilder builder;
    object.writeToString(builder);
    String* text = builder.toString();
    // Copied before the heap `String` is deleted, since `c_str` points into it.
    std::string result = text->c_str();
    delete text;
    return result;
}

std::vector<uint8_t> bytesOf(const LogicRewardBundle& bundle)
{
    ByteStream stream(16);
    bundle.encode(stream);
    // Copies the bytes out, because the stream and its buffer end with this function.
    return std::vector<uint8_t>(stream.getByteArray(), stream.getByteArray() + stream.getLength());
}

} // namespace

TEST(LogicRewardBundle, InitialValuesAndSpellLists)
{
    LogicRewardBundle bundle;
    EXPECT_EQ(bundle.getSpells(), nullptr);
    EXPECT_EQ(bundle.getGold(), 0);
    EXPECT_EQ(bundle.getDiamonds(), 0);
    EXPECT_EQ(bundle.getScroll(), -1);

    auto* list = new LogicRewardBundle::SpellList{card(1, 1), card(2, 2), card(3, 3)};
    // True reverses the list: cards 1, 2, 3 come out with 3 in front.
    bundle.setSpells(list, true);
    ASSERT_EQ(bundle.getSpells()->size(), 3u);
    EXPECT_EQ((*bundle.getSpells())[0]->getDataId(), 3);
    // Setting the list the bundle already holds must not free it, and without the flag the order
    // stays as the first call left it.
    bundle.setSpells(list, false);
    EXPECT_EQ((*bundle.getSpells())[0]->getDataId(), 3);
    bundle.setSpells(new LogicRewardBundle::SpellList{card(9, 1)}, true);
    EXPECT_EQ((*bundle.getSpells())[0]->getDataId(), 9);
    bundle.setGold(5);
    // Brings the bundle back to its initial values, the scroll to -1 and not 0.
    bundle.destruct();
    EXPECT_EQ(bundle.getSpells(), nullptr);
    EXPECT_EQ(bundle.getGold(), 0);
    EXPECT_EQ(bundle.getScroll(), -1);
}

TEST(LogicRewardBundle, ByteStreamForm)
{
    LogicRewardBundle none;
    // No card list: the count is the VInt of -1.
    ByteStream minusOne(4);
    minusOne.writeVInt(-1);
    const std::vector<uint8_t> noList = bytesOf(none);
    ASSERT_GE(noList.size(), static_cast<size_t>(minusOne.getLength()));
    // Compares only the leading bytes, as gold and the other fields follow the count.
    EXPECT_TRUE(std::equal(minusOne.getByteArray(), minusOne.getByteArray() + minusOne.getLength(), noList.begin()));

    LogicRewardBundle empty;
    empty.setSpells(new LogicRewardBundle::SpellList(), false);
    const std::vector<uint8_t> emptyList = bytesOf(empty);
    // An empty list has the count 0, so a reader can tell it from the -1 above.
    EXPECT_EQ(emptyList[0], 0);

    LogicRewardBundle full;
    full.setSpells(new LogicRewardBundle::SpellList{card(4, 10), card(70, 1)}, false);
    full.setGold(250);
    full.setDiamonds(7);
    full.setScroll(3);
    const std::vector<uint8_t> bytes = bytesOf(full);
    ByteStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    LogicRewardBundle back;
    back.decode(in);
    EXPECT_FALSE(in.hasReadError());
    ASSERT_NE(back.getSpells(), nullptr);
    ASSERT_EQ(back.getSpells()->size(), 2u);
    // The second card is the telling one: its fields come out right only if the first card was
    // read to exactly its last byte.
    const LogicSpell& second = *(*back.getSpells())[1];
    EXPECT_EQ(second.getDataId(), 70);
    EXPECT_EQ(second.getLevel(), 2);
    EXPECT_EQ(second.getTime(), 123);
    EXPECT_EQ(second.getScore(), 40);
    EXPECT_TRUE(second.isNew());
    EXPECT_EQ(second.getNewCount(), 3);
    EXPECT_EQ(second.getStatCount(), 8);
    EXPECT_EQ(back.getGold(), 250);
    EXPECT_EQ(back.getDiamonds(), 7);
    EXPECT_EQ(back.getScroll(), 3);
    EXPECT_EQ(bytesOf(back), bytes);

    ByteStream noneIn(noList.data(), static_cast<int32_t>(noList.size()));
    // Decoding into a filled bundle drops the two old cards and the scroll 3, so nothing of the
    // earlier content stays.
    back.decode(noneIn);
    EXPECT_EQ(back.getSpells(), nullptr);
    EXPECT_EQ(back.getScroll(), -1);
}

TEST(LogicRewardBundle, HostileCountsAreRefused)
{
    // After the count there is one more small value and nothing else, so even 3 cards can't be
    // read. The huge count has to fail as a read error too, and -7 is not taken for the -1 that
    // means no list.
    for (int32_t count : {1000000000, -7, 3}) {
        ByteStream out(8);
        out.writeVInt(count);
        out.writeVInt(1);
        ByteStream in(out.getByteArray(), out.getLength());
        LogicRewardBundle bundle;
        bundle.decode(in);
        EXPECT_TRUE(in.hasReadError()) << count;
        if (count < 0) {
            EXPECT_EQ(bundle.getSpells(), nullptr);
        }
    }
}

TEST(LogicRewardBundle, JSONForm)
{
    LogicRewardBundle bundle;
    std::unique_ptr<LogicJSONObject> bare(bundle.saveToJSON());
    // Initial values are left out, so an untouched bundle is an empty object.
    EXPECT_EQ(textOf(*bare), "{}");

    bundle.setSpells(new LogicRewardBundle::SpellList{card(4, 10)}, false);
    bundle.setGold(250);
    // Zero differs from the initial -1 and therefore must be written; the diamonds, still 0, are
    // missing from the text below.
    bundle.setScroll(0);
    std::unique_ptr<LogicJSONObject> saved(bundle.saveToJSON());
    EXPECT_EQ(textOf(*saved), "{\"spells\":[{\"d\":4,\"t\":123,\"c\":10,\"s\":40,\"l\":2,\"newf\":1,\"newc\":3,"
                              "\"newu\":0,\"rcnt\":8}],\"gold\":250,\"scroll\":0}");

    LogicRewardBundle back;
    // The saved text has no diamonds, so this 9 must go back to 0 on loading and not survive from
    // before.
    back.setDiamonds(9);
    back.loadFromJSON(saved.get());
    ASSERT_NE(back.getSpells(), nullptr);
    EXPECT_EQ((*back.getSpells())[0]->getCount(), 10);
    EXPECT_EQ(back.getGold(), 250);
    EXPECT_EQ(back.getDiamonds(), 0);
    EXPECT_EQ(back.getScroll(), 0);

    // The 5 is not an object and is skipped, which leaves one card. Its missing level and time
    // read as 0, not as the 1 and -1 of a new card, and the negative gold is kept as it stands.
    std::unique_ptr<LogicJSONObject> sparse(LogicJSONParser::parseObject(String("{\"spells\":[5,{\"d\":2}],\"gold\":-3}")));
    back.loadFromJSON(sparse.get());
    ASSERT_EQ(back.getSpells()->size(), 1u);
    const LogicSpell& loaded = *(*back.getSpells())[0];
    EXPECT_EQ(loaded.getDataId(), 2);
    EXPECT_EQ(loaded.getLevel(), 0);
    EXPECT_EQ(loaded.getTime(), 0);
    EXPECT_EQ(back.getGold(), -3);
    EXPECT_EQ(back.getScroll(), -1);

    // Null is accepted and clears the card list.
    back.loadFromJSON(nullptr);
    EXPECT_EQ(back.getSpells(), nullptr);
}

TEST(LogicRewardBundle, SpellBasics)
{
    LogicSpell spell;
    EXPECT_EQ(spell.getDataId(), -1);
    EXPECT_EQ(spell.getLevel(), 1);
    EXPECT_EQ(spell.getTime(), -1);
    // A card without data matches nothing, not even the -1 it holds itself.
    EXPECT_FALSE(spell.isSameData(-1));
    spell.setDataId(6);
    EXPECT_TRUE(spell.isSameData(6));
    spell.addScore(30);
    spell.addScore(-100);
    // 30 - 100 would be -70; the score stops at 0.
    EXPECT_EQ(spell.getScore(), 0);
    std::unique_ptr<LogicSpell> copy(spell.clone());
    EXPECT_EQ(copy->getDataId(), 6);
    spell.destruct();
    EXPECT_EQ(spell.getDataId(), -1);
}

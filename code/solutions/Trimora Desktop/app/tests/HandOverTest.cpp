/*
 * Checks how a path handed to a running instance travels: as a byte record, through a session that
 * cuts a byte stream into requests and answers them, and into an inbox that holds records until a
 * window can take them. The tests drive each stage separately. Loop lets them choose when posted
 * calls run, while Receiver and Requests write down the calls they get, so both content and order
 * can be compared.
 */
#include <gtest/gtest.h>

#include "app/AddFilesCopyData.h"
#include "app/HandOverInbox.h"
#include "services/HandOverWire.h"

namespace {

TEST(AddFilesCopyData, RecordIsByteExactAndOnlyWellFormedRecordsAreTaken) {
    const std::string record = AddFilesCopyData::encode(u"/a b");
    // 16 tag bytes come first, then the path as little-endian UTF-16 with a closing zero unit: 4
    // characters and the zero make 5 units, so 16 + 10 = 26 bytes. The length is passed explicitly
    // because the literal contains zero bytes, at which a plain C string would end.
    const std::string expected("\xA8\x73\x12\x50\x1E\xC0\xDB\x11\x9F\x3D\x00\x50\x56\xC0\x00\x08"
                               "/\0a\0 \0b\0\0\0",
                               26);
    EXPECT_EQ(record, expected);
    EXPECT_EQ(AddFilesCopyData::decode(record), u"/a b");

    const std::u16string longPath = u"/" + std::u16string(5000, u'x');
    // The path has 5001 units, so the record takes 16 + 2 * 5002 = 10020 bytes.
    EXPECT_EQ(AddFilesCopyData::encode(longPath).size(), 16 + 2 * (longPath.size() + 1));
    EXPECT_EQ(AddFilesCopyData::decode(AddFilesCopyData::encode(longPath)), longPath);

    std::string otherTag = record;
    otherTag[0] = 'x';
    const std::string bad[] = {
        record.substr(0, 16),                   // no path
        record.substr(0, 18),                   // no terminating zero
        record.substr(0, 25),                   // half a code unit
        otherTag,                               // another tag
        AddFilesCopyData::encode(u""),          // empty path
        AddFilesCopyData::encode(std::u16string(u"/a\0b", 4)),  // zero inside
        AddFilesCopyData::encode(std::u16string(40000, u'y')),  // beyond any path
    };
    for (const auto& b : bad)
        EXPECT_FALSE(AddFilesCopyData::decode(b)) << b.size();
}

// The event loop of the tests: posted calls run when pump() is called.
struct Loop {
    std::vector<std::function<void()>> posted;
    // The returned function keeps a pointer to this Loop, so the Loop must stay in place and
    // outlive the inbox that posts to it.
    HandOverInbox::Post post() {
        return [this](std::function<void()> f) { posted.push_back(std::move(f)); };
    }
    void pump() {
        while (!posted.empty()) {
            // The batch is moved out before it runs, because a call may post again or pump again.
            // A nested pump() then sees only newly posted calls, and the vector being walked does
            // not change.
            auto calls = std::move(posted);
            posted.clear();
            for (auto& f : calls)
                f();
        }
    }
};

struct Receiver : IAddFilesReceiver {
    void addPath(const std::u16string& p) override {
        log.push_back(u"path " + p);
        // The callback is cleared before it is called, so it runs once even if it pumps the loop
        // and causes another addPath.
        if (auto once = std::exchange(onAdd, nullptr))
            once();
    }
    void addListFile(const std::u16string& p) override { log.push_back(u"list " + p); }
    std::vector<std::u16string> log;
    std::function<void()> onAdd;
};

TEST(HandOverInbox, QueuesUntilAReceiverIsReadyAndNotBusyInArrivalOrder) {
    Loop loop;
    int raised = 0;
    HandOverInbox inbox(loop.post(), [&] { ++raised; });
    Receiver window;

    // Before a main window exists (the profile chooser is open) nothing is lost.
    EXPECT_TRUE(inbox.copyData(AddFilesKindPath, AddFilesCopyData::encode(u"/one")));
    EXPECT_TRUE(inbox.copyData(AddFilesKindListFile, AddFilesCopyData::encode(u"/list")));
    EXPECT_FALSE(inbox.copyData(3, AddFilesCopyData::encode(u"/other kind")));
    EXPECT_FALSE(inbox.copyData(AddFilesKindPath, "short"));
    inbox.bringToFront();
    EXPECT_EQ(raised, 1);
    loop.pump();
    // The two refused records were not queued, and pumping without a receiver took nothing out.
    EXPECT_EQ(inbox.pending().size(), 2u);

    inbox.setReceiver(&window);
    inbox.setBusy(true);  // a run is under way
    loop.pump();
    EXPECT_TRUE(window.log.empty());
    inbox.setBusy(false);
    EXPECT_TRUE(window.log.empty());  // delivered from the event loop, never inside the request
    loop.pump();
    EXPECT_EQ(window.log, (std::vector<std::u16string>{u"path /one", u"list /list"}));

    // A record that arrives while the receiver is inside a modal window waits for it to return.
    window.onAdd = [&] {
        inbox.copyData(AddFilesKindPath, AddFilesCopyData::encode(u"/three"));
        // This pump runs while addPath for "/two" is still on the stack. "/three" must therefore
        // be logged after "modal closed", not before it.
        loop.pump();
        window.log.push_back(u"modal closed");
    };
    inbox.copyData(AddFilesKindPath, AddFilesCopyData::encode(u"/two"));
    loop.pump();
    EXPECT_EQ(window.log, (std::vector<std::u16string>{u"path /one", u"list /list", u"path /two", u"modal closed",
                                                       u"path /three"}));
}

struct Requests : IInstanceRequests {
    bool areYouMe() override { return true; }
    void bringToFront() override { ++raised; }
    bool copyData(std::uint32_t kind, std::string_view bytes) override {
        // The bytes are copied, since a string_view does not keep its data alive after the call.
        records.emplace_back(kind, std::string(bytes));
        return true;
    }
    int raised = 0;
    std::vector<std::pair<std::uint32_t, std::string>> records;
};

TEST(HandOverWire, SessionAnswersWholeRequestsAsTheyArriveAndEndsOnJunk) {
    Requests requests;
    HandOverSession session(requests);
    const std::string stream = HandOverWire::probeRequest() + HandOverWire::request(HandOverMessage::BringToFront, 0, {}) +
                               HandOverWire::request(HandOverMessage::CopyData, 2, AddFilesCopyData::encode(u"/l"));
    std::string replies;
    // An incomplete request is no error: receive() must return true after each byte, and a reply
    // is added only for a whole request.
    for (char c : stream)  // one byte at a time, as a slow socket may deliver
        ASSERT_TRUE(session.receive(std::string_view(&c, 1), replies));
    EXPECT_EQ(replies, HandOverWire::reply(1) + HandOverWire::reply(1) + HandOverWire::reply(1));
    EXPECT_EQ(requests.raised, 1);
    ASSERT_EQ(requests.records.size(), 1u);
    EXPECT_EQ(requests.records[0].first, 2u);
    EXPECT_EQ(AddFilesCopyData::decode(requests.records[0].second), u"/l");

    std::string answer;
    // Another name gets the answer 0 although areYouMe() says true, and the session goes on. The
    // unknown message below ends it instead.
    EXPECT_TRUE(HandOverSession(requests).receive(HandOverWire::request(HandOverMessage::Probe, 0, "not the name"), answer));
    EXPECT_EQ(HandOverWire::parseReply(answer), 0u);
    EXPECT_FALSE(HandOverSession(requests).receive(HandOverWire::request(static_cast<HandOverMessage>(9), 0, {}), answer));
    std::string huge = HandOverWire::request(HandOverMessage::CopyData, 1, {});
    huge[8] = '\xFF', huge[9] = '\xFF', huge[10] = '\xFF';
    EXPECT_FALSE(HandOverSession(requests).receive(huge, answer));
    EXPECT_FALSE(HandOverWire::parseReply("abc"));
}

} // namespace

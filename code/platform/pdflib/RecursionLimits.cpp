/*
 * Keeps deep documents from exhausting the call stack, by refusing them or by supplying a larger
 * stack. checkPageTree and levels walk with vectors on the heap, so their own depth costs no
 * stack. linearizationStackBytes adds up a worst case in bytes, the kind of figure runWithStack
 * takes for its thread.
 */
#include "platform/pdflib/RecursionLimits_p.h"

#include <pthread.h>

#include <exception>
#include <set>
#include <utility>
#include <vector>

#include "platform/pdflib/Error.h"

namespace pdflib::detail {

namespace {

// qpdf 11.3 takes about 300 bytes a level (a chain of 30,000 outline items fills 8 MB).
constexpr std::size_t kLinearizationFrameBytes = 1024;
constexpr std::size_t kStackMargin = std::size_t(8) << 20;

// The levels of calls an object takes: one, and one more for each level of arrays and
// dictionaries nested inside it.
std::size_t levels(QPDFObjectHandle object) {
    // Scalars count as a level too: << /A [ 5 ] >> gives 3, for the dictionary, the array and the
    // number. Indirect children are left out because getAllObjects lists them as objects of their
    // own.
    std::size_t deepest = 0;
    std::vector<std::pair<QPDFObjectHandle, std::size_t>> open{{object.isStream() ? object.getDict() : object, 1}};
    while (!open.empty()) {
        auto [item, depth] = std::move(open.back());
        open.pop_back();
        deepest = std::max(deepest, depth);
        if (item.isArray()) {
            for (QPDFObjectHandle child : item.aitems())
                if (!child.isIndirect())
                    open.emplace_back(child, depth + 1);
        } else if (item.isDictionary()) {
            for (auto [key, child] : item.ditems())
                if (!child.isIndirect())
                    open.emplace_back(child, depth + 1);
        }
    }
    return deepest;
}

// Lives on the stack of runWithStack, which joins the thread before returning, so the borrowed
// body pointer stays valid.
struct StackRun {
    const std::function<void()>* body;
    std::exception_ptr failure;
};

void* runBody(void* argument) {
    auto* run = static_cast<StackRun*>(argument);
    try {
        (*run->body)();
    } catch (...) {
        // An exception leaving a thread's start function would end the process, so it is stored
        // for the calling thread to rethrow.
        run->failure = std::current_exception();
    }
    return nullptr;
}

} // namespace

void checkPageTree(QPDF& qpdf, const std::function<void(QPDFObjectHandle)>& onPage) {
    struct Level {
        QPDFObjGen id; // 0 0 for a direct node
        QPDFObjectHandle kids;
        int next = 0;
    };
    std::vector<Level> path;
    std::set<QPDFObjGen> onPath; // a node met again below itself is a loop, which qpdf reports
    std::size_t visits = 0;
    // onPath holds just the nodes above the current one, so a node shared by two parents is walked
    // under both, while a loop is entered once. Kids that are not an array become an empty one,
    // and the level is popped on the next round.
    auto enter = [&](QPDFObjectHandle node) {
        const QPDFObjGen id = node.getObjGen();
        if (node.isIndirect() && !onPath.insert(id).second)
            return;
        if (path.size() == kMaxPageTreeDepth)
            throw Error(kErrorDamaged, "the page tree is nested too deeply");
        QPDFObjectHandle kids = node.getKey("/Kids");
        path.push_back({id, kids.isArray() ? kids : QPDFObjectHandle::newArray()});
    };
    if (QPDFObjectHandle root = qpdf.getRoot().getKey("/Pages"); root.isDictionary())
        enter(root);
    while (!path.empty()) {
        Level& level = path.back();
        if (level.next == level.kids.getArrayNItems()) {
            onPath.erase(level.id);
            path.pop_back();
            continue;
        }
        // next moves on before enter is called, because enter may grow path and leave level
        // dangling.
        QPDFObjectHandle kid = level.kids.getArrayItem(level.next++);
        // Depth alone does not bound the walk: 22 levels that each list the next node twice make 2
        // + 4 + ... + 2^22 visits, past this limit.
        if (++visits > kMaxPageTreeVisits)
            throw Error(kErrorDamaged, "the page tree has too many nodes");
        if (kid.isDictionary() && kid.hasKey("/Kids"))
            enter(kid);
        else if (kid.isDictionary())
            onPage(kid);
    }
}

std::size_t linearizationStackBytes(QPDF& qpdf) {
    std::size_t total = 0;
    for (QPDFObjectHandle object : qpdf.getAllObjects())
        total += levels(object);
    // For example, 30,000 objects of 3 levels each give 90,000 frames of 1024 bytes plus the 8 MiB
    // margin, about 100 MB.
    return kStackMargin + total * kLinearizationFrameBytes;
}

void runWithStack(std::size_t bytes, const std::function<void()>& body) {
    StackRun run{&body, nullptr};
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        throw Error(kErrorLimit, "out of memory");
    pthread_t thread;
    // A size the system refuses stops here, before a thread is created with some other stack.
    const bool started = pthread_attr_setstacksize(&attributes, bytes) == 0 &&
                         pthread_create(&thread, &attributes, runBody, &run) == 0;
    pthread_attr_destroy(&attributes);
    if (!started)
        throw Error(kErrorLimit, "out of memory");
    // The caller blocks until body is done; failure may be read only after the join.
    pthread_join(thread, nullptr);
    if (run.failure)
        std::rethrow_exception(run.failure);
}

} // namespace pdflib::detail

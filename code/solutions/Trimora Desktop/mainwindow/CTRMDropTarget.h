// What files dragged from the file manager onto the main window do: while the drag moves it is
// accepted when one of its paths is a folder or a file of a supported type and the list has
// room; a drop hands every path, with each dropped folder's own files in its place, to the
// window. Toolkit-free: the window turns its drag events into these calls. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "lists/IDragDropListener.h"
#include "services/WindowHandle.h"

// The main window as its drop target sees it.
class IDropTargetOwner {
public:
    virtual ~IDropTargetOwner() = default;
    virtual WindowHandle windowHandle() const = 0;
    // The files listed now.
    virtual int fileCount() const = 0;
    // Hands the paths to the workflow and rebuilds the list from it.
    virtual void addDroppedFiles(const std::vector<std::u16string>& paths, bool hasSubfolders) = 0;
};

class CTRMDropTarget {
public:
    // The owner is borrowed and must outlive the target.
    explicit CTRMDropTarget(IDropTargetOwner& owner) : owner_(owner) {}

    // Told of every drag's state, in the order added; not owned.
    void addListener(IDragDropListener* listener) { listeners_.push_back(listener); }

    // paths is null when the dragged data holds no files. Each answers whether the drop would
    // be taken (a copy).
    bool onDragEnter(const std::vector<std::u16string>* paths);
    bool onDragOver(const std::vector<std::u16string>* paths) const;
    // False when nothing was taken.
    bool onDrop(const std::vector<std::u16string>* paths);
    void onDragLeave();

    // checkOnly: whether one path would be taken. Otherwise every path goes to the owner, folders
    // replaced by their own files (not their subfolders'), and true.
    bool scanDrop(const std::vector<std::u16string>& paths, bool checkOnly) const;

private:
    IDropTargetOwner& owner_;
    std::vector<IDragDropListener*> listeners_;
};

// A drop-down list of output locations: a long folder loses its middle to fit the list's width
// (again whenever the width changes), each entry shows whole as its tooltip in the open list, and
// the list's own tooltip is the folder in force, read when it is asked for.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QComboBox>

class LocationList : public QComboBox {
public:
    // folderInForce: the folder the output goes to now, empty when none (no tooltip then).
    explicit LocationList(std::function<std::u16string()> folderInForce);

    void addLocation(const std::u16string& location);
    // Empties the list.
    void clearLocations();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString fitted(const std::u16string& location) const;

    std::function<std::u16string()> folderInForce_;
    std::vector<std::u16string> locations_;
};

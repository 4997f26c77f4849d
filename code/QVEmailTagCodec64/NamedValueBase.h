/*
 * Defines the named values that a ValueCollection holds on the way to and from JSON. The base
 * class keeps the name and a shared converter; the derived classes add the typed content and pick
 * the converter. Writing asks a value for its converter and passes the value back to it, so the
 * writing code needs no switch over types.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qvemailtag {

// Declarations are enough here because shared_ptr members and parameters accept incomplete types.
class ValueConverter;
class ValueCollection;

// A named value of the small model that the tag is written from and read into.
// Each value carries the converter that knows how to write it as JSON.
class NamedValueBase {
public:
    NamedValueBase(std::u16string name, std::shared_ptr<const ValueConverter> converter);
    virtual ~NamedValueBase();
    // Copying through the base would slice off the derived content, so values are shared by
    // pointer instead.
    NamedValueBase(const NamedValueBase&) = delete;
    NamedValueBase& operator=(const NamedValueBase&) = delete;

    virtual std::shared_ptr<const ValueConverter> converter() const;
    const std::u16string& name() const { return m_name; }

private:
    std::u16string m_name;
    std::shared_ptr<const ValueConverter> m_converter;
};

class PersistencyStringValue : public NamedValueBase {
public:
    PersistencyStringValue(std::u16string name, std::u16string value);
    const std::u16string& value() const { return m_value; }

private:
    std::u16string m_value;
};

class PersistencyIntValue : public NamedValueBase {
public:
    PersistencyIntValue(std::u16string name, std::int64_t value);
    std::int64_t value() const { return m_value; }

private:
    std::int64_t m_value;
};

class PersistencyBoolValue : public NamedValueBase {
public:
    PersistencyBoolValue(std::u16string name, bool value);
    bool value() const { return m_value; }

private:
    bool m_value;
};

// Elements are collections, not single values: a plain item such as a number is held in a
// collection of its own under an empty name.
class PersistencyArrayValue : public NamedValueBase {
public:
    explicit PersistencyArrayValue(std::u16string name);
    const std::vector<std::shared_ptr<ValueCollection>>& elements() const { return m_elements; }
    void append(std::shared_ptr<ValueCollection> element);

private:
    std::vector<std::shared_ptr<ValueCollection>> m_elements;
};

} // namespace qvemailtag

#include "ui/language/ProgramNumberFormat.h"

NumberFormat numberFormatOf(const QLocale& locale) {
    NumberFormat format;
    format.decimalSeparator = locale.decimalPoint().toStdU16String();
    format.thousandSeparator = locale.groupSeparator().toStdU16String();
    // Qt does not name its group sizes: read them from a long number as it writes it ("12,34,567"
    // gives 3, then 2).
    const QString sample = locale.toString(Q_INT64_C(123456789012345678));
    format.grouping.clear();
    if (!format.thousandSeparator.empty()) {
        const QStringList groups = sample.split(locale.groupSeparator());
        for (qsizetype i = groups.size() - 1; i > 0; --i) {
            const int size = static_cast<int>(groups[i].size());
            if (format.grouping.empty() || format.grouping.back() != size)
                format.grouping.push_back(size);
        }
    }
    if (format.grouping.empty())
        format.thousandSeparator.clear();
    return format;
}

void installProgramNumberFormat() { NumberFormat::setUser(numberFormatOf(QLocale::system())); }

// Keeps a name-text field of the preferences acceptable while the user types or pastes:
// forbidden file-name characters are taken out (with a tip saying why) and the text stays
// within 40 characters.
#pragma once

#include <QValidator>

class QLineEdit;

class NameTextValidator : public QValidator {
public:
    explicit NameTextValidator(QLineEdit& edit);
    State validate(QString& input, int& pos) const override;

private:
    QLineEdit& edit_;
};

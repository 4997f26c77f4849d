// The details view of a mail ("View Details"), modal, without a parent window.
#pragma once

#include "Outlook Addin/tag/MailDetails.h"

class IMailDetailsView {
public:
    virtual ~IMailDetailsView() = default;
    virtual void showDetails(const MailDetails& details) = 0;
};

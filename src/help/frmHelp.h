// The help panel: one sentence, docked under the picker window.
#pragma once

#include "platform/forms/forms.h"

class frmHelp : public forms::Form {
public:
    frmHelp();

    forms::Frame fraHelp;
    forms::Label lblHelp;

    void Form_Load() override;
};

#include "wholesale/gui/sites_list.h"

namespace bidmoor {

CSitesListCtrl::CSitesListCtrl(QWidget* parent) : CRecordListCtrl("Company", 365, parent) {}

} // namespace bidmoor

#pragma once
namespace functions {
class Registry;
}

namespace purchasing {

// Registers "供货商事件跟踪", "商品进价分析" and "商品进货月分析".
void registerPurchaseAnalysis(functions::Registry& registry);

} // namespace purchasing

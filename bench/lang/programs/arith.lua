-- Arithmetic and comparison on locals in a tight loop.
local s = 0
for i = 0, 9999999 do
  local v = i * 3 + 7
  if v % 5 == 1 then s = s + v // 2 else s = s - 1 end
  if v > 1000 and s < 0 then s = s + 2 end
end
print(string.format("%d", s))

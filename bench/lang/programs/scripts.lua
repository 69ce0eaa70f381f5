-- Function calls with arguments: recursion and a small helper.
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
local function clamp_add(a, b, limit)
  local v = a + b
  if v > limit then v = limit end
  return v
end
local s = fib(30)
for i = 0, 999999 do s = s + clamp_add(i, 3, 50) end
print(string.format("%d", s))
